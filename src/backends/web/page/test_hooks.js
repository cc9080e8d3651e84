// What the tests (tests/web, bench/web) call on the page, as
// orvexPage.test.
import { actionsDone } from './actions.js';
import { pathOf, sprites } from './folder.js';
import { noteText } from './notes.js';
import { page } from './page.js';
import { pictureBase64 } from './picture.js';
import { heldButtons } from './pointer.js';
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
  buttons: heldButtons,
  files: () => sprites(),
  file: (name) => btoa(String.fromCharCode.apply(null, FS.readFile(pathOf(name)))),
  note: noteText,
  actions: actionsDone,
};
