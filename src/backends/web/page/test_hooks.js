// What the tests (tests/web, bench/web) call on the page, as
// orvexPage.test.
import { actionsDone } from './actions.js';
import { pathOf, sprites } from './folder.js';
import { programWaits } from './input_queue.js';
import { noteText } from './notes.js';
import { page } from './page.js';
import { pictureBase64 } from './picture.js';
import { heldButtons, programPointer } from './program_pointer.js';
import { reach, view } from './stepped_clock.js';

export const testHooks = {
  reach,
  view,
  picture: pictureBase64,
  frames: () => page.frames,
  beeps: () => page.step.beeps.slice(),
  started: () => page.step.now >= 0,
  changed: () => page.unsaved,
  inputs: () => page.inputs,
  // The program has taken all the input and waits.
  idle: () => page.queue.length === 0 && programWaits(),
  buttons: heldButtons,
  // Where the program's pointer is, [x, y] from 0, and its bounds.
  pointer: () => ({ at: [programPointer.x, programPointer.y], bounds: programPointer.bounds }),
  files: () => sprites(),
  file: (name) => btoa(String.fromCharCode.apply(null, FS.readFile(pathOf(name)))),
  note: noteText,
  actions: actionsDone,
};
