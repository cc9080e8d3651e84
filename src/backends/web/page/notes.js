// The note beside the list: what the page's latest action has to say,
// below what holds for the page as a whole.
import { $ } from './page.js';

// standing: what holds for the page, by topic (the start, a newer build).
const notes = { standing: new Map(), action: '' };
const showNotes = () => {
  $('note').textContent = [...notes.standing.values(), notes.action].filter((t) => t).join('\n');
};

export function note(text) {
  notes.action = text;
  showNotes();
}
export function standing(text, topic = 'start') {
  notes.standing.set(topic, text);
  showNotes();
}
export const noteText = () => $('note').textContent;
