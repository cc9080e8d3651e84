// The on-screen buttons of touch screens: the mouse's left and right
// buttons (the right cancels a question), held while a finger is on them;
// at the name prompt, where the program reads no mouse, Esc, Enter and the
// name of the sprite chosen in the list in their place.
import { Input, queueInput } from './input_queue.js';
import { $ } from './page.js';
import { holdButtons } from './program_pointer.js';
import { typeKey } from './typing.js';

let held = 0;
for (const [id, bit] of [['left', 1], ['right', 2]]) {
  const button = $(id);
  const letGo = () => {
    held &= ~bit;
    holdButtons('pad', held);
  };
  button.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    button.setPointerCapture(e.pointerId);
    held |= bit;
    holdButtons('pad', held);
  });
  button.addEventListener('pointerup', letGo);
  button.addEventListener('pointercancel', letGo);
  button.addEventListener('contextmenu', (e) => e.preventDefault());
}

// The prompt's buttons keep the focus where it is, on the prompt's field
// with the keyboard up.
const keepFocus = (e) => e.preventDefault();
for (const [id, code] of [['esc', 27], ['enter', 13]]) {
  $(id).addEventListener('pointerdown', keepFocus);
  $(id).addEventListener('click', () => typeKey(code));
}
const typeName = $('name');
typeName.addEventListener('pointerdown', keepFocus);
typeName.addEventListener('click', () => {
  typeKey(27);
  for (const ch of typeName.dataset.name) queueInput([Input.text, ch.codePointAt(0), 0]);
});

// LOAD takes names of up to 9 characters.
const typable = (name) => /^.{1,9}\.TPS$/iu.test(name);

// The prompt opens or closes.
export function padForPrompt(on) {
  document.body.classList.toggle('prompting', on);
  const chosen = $('files').value;
  typeName.hidden = !on || !typable(chosen);
  if (!typeName.hidden) {
    typeName.dataset.name = chosen.replace(/\.TPS$/i, '');
    typeName.textContent = 'Type ' + typeName.dataset.name;
  }
}
