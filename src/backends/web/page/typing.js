// The name prompt's keyboard on touch screens. While the program reads a
// name, a text field over the prompt's band takes the focus where the
// prompt was opened by a finger, so that the on-screen keyboard comes up
// (a finger on the picture brings it back). What the field is given
// reaches the program as the keys a hardware keyboard gives: characters,
// Backspace, and Enter and Esc from the keys (keys.js) or the on-screen
// buttons (pad.js). The field shows none of it: the program's echo is the
// picture's.
import { Input, queueInput } from './input_queue.js';
import { $ } from './page.js';
import { lastPressByFinger } from './touch_screen.js';

const field = $('typing');
// A blank the field always starts with, so that Backspace on an empty
// line still changes the field and reaches the program.
const blank = ' ';
// What the field holds that the program has been given (a word the
// keyboard is still composing stays until it is done).
let given = blank;
let open = false;
let composing = false;

export const promptOpen = () => open;

function clearField() {
  field.value = blank;
  field.setSelectionRange(blank.length, blank.length);
  given = blank;
}
export function showKeyboard() {
  if (!open) return;
  field.focus({ preventScroll: true });
  if (!composing) clearField();
}

// The program's devices say when the prompt reads the keys (keys.js).
export function promptReads(on) {
  open = on;
  field.hidden = !on;
  if (on && lastPressByFinger()) showKeyboard();
  else if (!on && document.activeElement === field) field.blur();
}

// The keys that take the program's line from what it was given to what
// the field holds now: a Backspace for each character gone from the end,
// then the new ones.
function giveChanges() {
  const was = [...given], now = [...field.value];
  let same = 0;
  while (same < was.length && same < now.length && was[same] === now[same]) ++same;
  for (let i = same; i < was.length; ++i) queueInput([Input.code, 8, 0]);
  for (const ch of now.slice(same)) queueInput([Input.text, ch.codePointAt(0), 0]);
  given = field.value;
}
field.addEventListener('input', (e) => {
  composing = e.isComposing;
  giveChanges();
  if (!composing) clearField();
});
field.addEventListener('compositionstart', () => (composing = true));
field.addEventListener('compositionend', () => {
  composing = false;
  giveChanges();
  clearField();
});

// A key of the on-screen buttons, typed as the keyboard's would be.
export function typeKey(code) {
  if (!open) return;
  queueInput([Input.code, code, 0]);
  composing = false;
  clearField();
}
