// The mouse on the picture, as the program's pointer (fingers are
// touch.js's). Every motion is passed on, also one to the pixel the pointer
// was at: the program may have moved its pointer since. A button alone
// moves nothing. The browser hands the page one motion a frame; the
// positions it saw between (its coalesced events) are passed on too, in
// order, so that a fast stroke reaches the program as a desktop's does.
import { page, $ } from './page.js';
import { holdButtons, moveTo, releaseAll } from './program_pointer.js';
import { coalescedBefore, screenPoint } from './screen_point.js';
import { startAudio } from './speaker.js';
import { fingerDown, fingerMoved, fingerUp, isFinger } from './touch.js';

const canvas = $('screen');

function followMouse(e) {
  ++page.inputs;
  if (e.type === 'pointermove') for (const earlier of coalescedBefore(e)) moveTo(screenPoint(earlier), false);
  moveTo(screenPoint(e), e.type === 'pointermove');
  holdButtons('mouse', e.buttons & 7);
}

canvas.addEventListener('pointerdown', (e) => {
  e.preventDefault();
  startAudio();
  canvas.setPointerCapture(e.pointerId);
  if (isFinger(e)) return fingerDown(e);
  // The keys are the picture's again, not the list's or a button's.
  canvas.focus({ preventScroll: true });
  followMouse(e);
});
function followPointer(e) {
  if (isFinger(e)) return e.type === 'pointermove' ? fingerMoved(e) : fingerUp(e);
  if (e.type === 'pointercancel') holdButtons('mouse', 0);
  else followMouse(e);
}
for (const type of ['pointermove', 'pointerup', 'pointercancel']) canvas.addEventListener(type, followPointer);
canvas.addEventListener('contextmenu', (e) => e.preventDefault());
window.addEventListener('blur', releaseAll);
