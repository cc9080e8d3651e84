// The program's pointer as the page drives it: motions to a screen pixel,
// or by some pixels from wherever the program's pointer is (a touchpad's),
// and the buttons, which the mouse, the fingers and the on-screen buttons
// each hold for themselves. The program's devices say where the pointer is
// and the pixels it is kept to (web_devices.cpp).
import { Input, queueInput } from './input_queue.js';

// As the program last said: screen pixels from 0, bounds [left, top,
// right, bottom].
export const programPointer = { x: 160, y: 100, bounds: [0, 0, 319, 199] };
const boundsWatchers = [];
export const watchBounds = (watcher) => boundsWatchers.push(watcher);
export function pointerAt(x, y, left, top, right, bottom) {
  programPointer.x = x;
  programPointer.y = y;
  const bounds = programPointer.bounds;
  if (bounds[0] === left && bounds[1] === top && bounds[2] === right && bounds[3] === bottom) return;
  programPointer.bounds = [left, top, right, bottom];
  for (const watcher of boundsWatchers) watcher();
}
// The program keeps the pointer to a part of the screen: a choice is open
// (the title's GO, a question's buttons, the size picker).
export const pointerKept = () => {
  const [left, top, right, bottom] = programPointer.bounds;
  return left > 0 || top > 0 || right < 319 || bottom < 199;
};
export const insideBounds = ([x, y]) => {
  const [left, top, right, bottom] = programPointer.bounds;
  return x >= left && x <= right && y >= top && y <= bottom;
};

let lastX = -1, lastY = -1;
// To the pixel [x, y]; `always` also where the page sent the pointer there
// last: the program may have moved its pointer since.
export function moveTo([x, y], always) {
  if (always || x !== lastX || y !== lastY) queueInput([Input.move, x, y]);
  lastX = x;
  lastY = y;
}
export function moveBy(dx, dy) {
  if (!dx && !dy) return;
  queueInput([Input.moveBy, dx, dy]);
  lastX = lastY = -1;
}

// Bits 1 left, 2 right, 4 middle, by who holds them.
const held = { mouse: 0, finger: 0, pad: 0 };
let told = 0;
export function holdButtons(who, bits) {
  held[who] = bits;
  const all = held.mouse | held.finger | held.pad;
  if (all === told) return;
  told = all;
  queueInput([Input.buttons, all, 0]);
}
// A press and release of `bits`, which the program sees one poll apart.
export function clickButtons(who, bits) {
  holdButtons(who, held[who] | bits);
  holdButtons(who, held[who] & ~bits);
}
export const releaseAll = () => Object.keys(held).forEach((who) => holdButtons(who, 0));
// The buttons the program was last told of, for the tests.
export const heldButtons = () => told;
