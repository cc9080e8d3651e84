// The panel's notes: what the page's latest action has to say, below what
// holds for the page as a whole; and, a note of its own, how long the
// browser keeps the folder.
import { panelChanged } from './layout.js';
import { $ } from './page.js';

// standing: what holds for the page, by topic (the start, a newer build).
const notes = { standing: new Map(), action: '', storage: '' };
// A note may take the panel more room, or fold it: the panel is placed
// again. Over a folded panel a note stays until it is closed.
function showNotes() {
  const text = [...notes.standing.values(), notes.action].filter((t) => t).join('\n');
  if (text === $('note').textContent && notes.storage === $('storage').textContent) return;
  $('note').textContent = text;
  $('storage').textContent = notes.storage;
  $('notes').classList.toggle('empty', !text && !notes.storage && $('reload').hidden);
  $('notes').classList.remove('dismissed');
  panelChanged();
}
$('dismiss').addEventListener('click', () => $('notes').classList.add('dismissed'));

export function note(text) {
  notes.action = text;
  showNotes();
}
export function standing(text, topic = 'start') {
  notes.standing.set(topic, text);
  showNotes();
}
export function storageNote(text) {
  notes.storage = text;
  showNotes();
}
export const noteText = () => $('note').textContent;
