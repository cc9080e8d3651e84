// The mouse and the finger on the picture, as the program's pointer. Every
// motion is passed on, also one to the pixel the pointer was at: the
// program may have moved its pointer since. A button alone moves nothing.
// The browser hands the page one motion a frame; the positions it saw
// between (its coalesced events) are passed on too, in order, so that a
// fast stroke reaches the program as a desktop's does.
import { Input, queueInput } from './input_queue.js';
import { page, $ } from './page.js';
import { startAudio } from './speaker.js';

const canvas = $('screen');
let lastX = -1, lastY = -1, lastButtons = 0;
// The buttons the program was last told of, for the tests.
export const heldButtons = () => lastButtons;

function screenPoint(e) {
  const box = canvas.getBoundingClientRect();
  return [
    Math.min(319, Math.max(0, Math.floor(((e.clientX - box.left) * 320) / box.width))),
    Math.min(199, Math.max(0, Math.floor(((e.clientY - box.top) * 200) / box.height))),
  ];
}
function moveTo([x, y], always) {
  if (always || x !== lastX || y !== lastY) queueInput([Input.move, x, y]);
  lastX = x;
  lastY = y;
}
// The positions the browser saw before the last of a motion event.
function moveThroughCoalesced(e) {
  const seen = e.getCoalescedEvents ? e.getCoalescedEvents() : [];
  for (const earlier of seen.slice(0, -1)) moveTo(screenPoint(earlier), false);
}
function followMouse(e) {
  ++page.inputs;
  if (e.type === 'pointermove') moveThroughCoalesced(e);
  moveTo(screenPoint(e), e.type === 'pointermove');
  setButtons(e.buttons & 7);
}
function setButtons(held) {
  if (held === lastButtons) return;
  lastButtons = held;
  queueInput([Input.buttons, held, 0]);
}

// A finger moves the pointer; the button goes down once the finger rests
// (so that it can aim first, at the size picker, say), or on lift when it
// never rested: a tap clicks, a finger that rests and then drags paints.
// Only the first finger counts.
const touchRestMs = 250, touchSlop = 6;
const touch = { id: null, timer: null, x: 0, y: 0 };
function restartRest() {
  clearTimeout(touch.timer);
  touch.timer = setTimeout(() => {
    touch.timer = null;
    setButtons(1);
  }, touchRestMs);
}
function touchDown(e) {
  touch.id = e.pointerId;
  touch.x = e.clientX;
  touch.y = e.clientY;
  ++page.inputs;
  moveTo(screenPoint(e), true);
  restartRest();
}
function touchMove(e) {
  moveThroughCoalesced(e);
  ++page.inputs;
  moveTo(screenPoint(e), true);
  if (lastButtons || Math.hypot(e.clientX - touch.x, e.clientY - touch.y) < touchSlop) return;
  touch.x = e.clientX;
  touch.y = e.clientY;
  restartRest();
}
function touchUp(e) {
  ++page.inputs;
  if (e.type === 'pointerup') moveTo(screenPoint(e), false);
  if (touch.timer !== null && e.type === 'pointerup') setButtons(1);
  clearTimeout(touch.timer);
  touch.timer = null;
  touch.id = null;
  setButtons(0);
}
const isTouch = (e) => e.pointerType === 'touch';

canvas.addEventListener('pointerdown', (e) => {
  e.preventDefault();
  if (isTouch(e) && (!e.isPrimary || touch.id !== null)) return;
  // The keys are the picture's again, not the list's or a button's.
  canvas.focus({ preventScroll: true });
  startAudio();
  canvas.setPointerCapture(e.pointerId);
  if (isTouch(e)) touchDown(e);
  else followMouse(e);
});
function followPointer(e) {
  if (!isTouch(e)) return e.type === 'pointercancel' ? setButtons(0) : followMouse(e);
  if (e.pointerId !== touch.id) return;
  if (e.type === 'pointermove') touchMove(e);
  else touchUp(e);
}
for (const type of ['pointermove', 'pointerup', 'pointercancel']) canvas.addEventListener(type, followPointer);
canvas.addEventListener('contextmenu', (e) => e.preventDefault());
window.addEventListener('blur', () => setButtons(0));
