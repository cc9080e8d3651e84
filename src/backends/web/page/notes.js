// The note beside the list: what the page's latest action has to say,
// below what holds for the page as a whole.
import { $ } from './page.js';

const notes = { standing: '', action: '' };
const showNotes = () => {
  $('note').textContent = [notes.standing, notes.action].filter((t) => t).join('\n');
};

export function note(text) {
  notes.action = text;
  showNotes();
}
export function standing(text) {
  notes.standing = text;
  showNotes();
}
export const noteText = () => $('note').textContent;
