// The keyboard. The program reads it only at its name prompt: the page
// takes the keys there that the prompt acts on, Ctrl+Break at any time,
// and Alt+Enter for full screen; every other key is the browser's.
import { fullScreen } from './full_screen.js';
import { Input, queueInput } from './input_queue.js';
import { page } from './page.js';
import { startAudio } from './speaker.js';
import { padForPrompt } from './pad.js';
import { promptReads } from './typing.js';

let prompting = false;
// The program's devices say when the prompt reads the keys (web_devices.cpp).
export function keysWanted(on) {
  prompting = on;
  promptReads(on);
  padForPrompt(on);
}
// Ctrl letters the prompt acts on: clear (A), recall (D, F), backspace
// (H, S), enter (M).
const promptCtrl = 'adfhms';

// [event] for the queue, 'full' for full screen, null for the browser.
function keyAction(e) {
  const altGraph = e.getModifierState && e.getModifierState('AltGraph');
  const alt = e.altKey && !altGraph;
  const ctrl = e.ctrlKey && !altGraph;
  if (e.metaKey) return null;
  if (alt && e.key === 'Enter') return 'full';
  if (ctrl && (e.code === 'Pause' || e.key === 'Cancel' || e.key === 'Pause')) return [Input.break, 0, 0];
  if (!prompting || alt) return null;
  switch (e.key) {
    case 'Enter': return ctrl ? null : [Input.code, 13, 0];
    case 'Backspace': return [Input.code, ctrl ? 127 : 8, 0];
    case 'Escape': return [Input.code, 27, 0];
  }
  if (ctrl) {
    const letter = /^Key[A-Z]$/.test(e.code) ? e.code[3].toLowerCase() : /^[a-z]$/i.test(e.key) ? e.key.toLowerCase() : '';
    return !e.shiftKey && letter && promptCtrl.includes(letter) ? [Input.code, letter.charCodeAt(0) - 96, 0] : null;
  }
  const text = [...e.key];
  if (text.length === 1) return [Input.text, text[0].codePointAt(0), 0];
  return null;
}
// Keys typed into a field of the page's own stay there; the prompt's own
// field (typing.js) is the picture's.
const isTextField = (target) =>
  target instanceof HTMLTextAreaElement ||
  (target instanceof HTMLInputElement && target.type !== 'file' && target.id !== 'typing') ||
  (target instanceof HTMLElement && target.isContentEditable);
// While the prompt waits, its keys are its own whatever has the focus
// beside the picture (the list, a button).
window.addEventListener('keydown', (e) => {
  if (e.isComposing || isTextField(e.target)) return;
  ++page.inputs;
  const action = keyAction(e);
  if (action === null) return;
  e.preventDefault();
  startAudio();
  if (action === 'full') fullScreen();
  else queueInput(action);
});
