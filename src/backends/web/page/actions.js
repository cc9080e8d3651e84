// The actions of the panel's buttons on the folder: each replaces the note
// of the action before, and the tests count it once it is done.
import { note } from './notes.js';
import { $ } from './page.js';

let done = 0;
export const actionsDone = () => done;

export async function runAction(body) {
  note('');
  try {
    await body();
  } finally {
    ++done;
  }
}

// The button `id` runs `body` as an action.
export function action(id, body) {
  $(id).addEventListener('click', (e) => {
    e.currentTarget.blur();
    return runAction(body);
  });
}

// Hands `bytes` to the browser as a download named `name`.
export function download(name, bytes, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}
