// Fingers on the picture. The pointer goes as a touchpad's (the default):
// it moves by the finger's motion, further for a faster finger, wherever on
// the picture the finger rests; or, as the panel's switch chooses (the
// page remembers it), it goes where the finger is. Either way a tap clicks,
// and a finger that rests before it moves holds the left button and drags
// (DRAW paints); but where the program keeps the pointer to a choice (the
// title's GO, a question's buttons, the size picker), the finger aims with
// the button up and chooses where it lifts, and one lifted without moving
// chooses nothing. Two fingers that land together and lift again are the
// right button, which cancels a question; any other touch of two fingers or
// more, and a palm, clicks nothing. At the name prompt a finger brings the
// keyboard up (typing.js) and clicks nothing.
import { page, $ } from './page.js';
import { clickButtons, holdButtons, insideBounds, moveBy, moveTo, pointerKept, watchBounds } from './program_pointer.js';
import { coalescedBefore, screenPoint } from './screen_point.js';
import { promptOpen, showKeyboard } from './typing.js';

// A rest before motion this long holds; motion within the slop is none;
// a second finger this soon after the first makes a pair, whose tap ends
// this soon; a contact this wide is a palm (CSS px, ms).
const holdMs = 300, slopPx = 8, pairMs = 150, pairTapMs = 450, palmPx = 60;
// The touchpad's screen pixels a CSS pixel of the finger's motion, from
// the slowest finger to the fastest, and the speeds between which it grows
// (CSS px a ms).
const speed = { slowGain: 0.5, fastGain: 2, slow: 0.15, fast: 1 };

const storedMode = 'orvex-pointer';
function rememberedTouchpad() {
  try {
    return localStorage.getItem(storedMode) !== 'finger';
  } catch {
    return true;
  }
}
export const fingerMode = { touchpad: rememberedTouchpad() };
const modeSwitch = $('touchpad');
modeSwitch.checked = fingerMode.touchpad;
modeSwitch.addEventListener('change', () => {
  fingerMode.touchpad = modeSwitch.checked;
  try {
    localStorage.setItem(storedMode, fingerMode.touchpad ? 'touchpad' : 'finger');
  } catch {
    // Remembered for this page only.
  }
});

// A pen goes as a mouse does (pointer.js): under the pen, its button down
// while it touches.
export const isFinger = (e) => e.pointerType === 'touch';

// pointerId: { start, at } client positions and times; phase: none,
// landed (one finger, still), moving (it moved first: the pointer only),
// held (it rested first; pressed, where it holds the button; aimed, once
// it moved), pair (two fingers landed together) or void (nothing clicks
// until every finger is up).
const fingers = new Map();
const gesture = { phase: 'none', timer: null, landedAt: 0, pressed: false, aimed: false, rest: [0, 0] };

const where = (e) => ({ x: e.clientX, y: e.clientY, t: e.timeStamp });
const distance = (a, b) => Math.hypot(a.x - b.x, a.y - b.y);
const isPalm = (e) => Math.max(e.width || 0, e.height || 0) >= palmPx;

function stopTimer() {
  clearTimeout(gesture.timer);
  gesture.timer = null;
}
function voidGesture() {
  stopTimer();
  gesture.phase = 'void';
  gesture.pressed = false;
  holdButtons('finger', 0);
}
// A button held into a choice the press opened (EXIT's question, say)
// would answer it as the finger goes on: it lets go instead.
watchBounds(() => {
  if (gesture.pressed && pointerKept()) voidGesture();
});

// The pointer follows the finger from `from` to `to`.
function follow(from, to, e) {
  if (!fingerMode.touchpad) return moveTo(screenPoint(e), false);
  const dx = to.x - from.x, dy = to.y - from.y;
  const v = Math.hypot(dx, dy) / Math.max(1, to.t - from.t);
  const k = Math.min(1, Math.max(0, (v - speed.slow) / (speed.fast - speed.slow)));
  const gain = speed.slowGain + k * (speed.fastGain - speed.slowGain);
  // The fraction of a pixel waits for the next motion.
  const rest = gesture.rest;
  rest[0] += dx * gain;
  rest[1] += dy * gain;
  const step = [Math.trunc(rest[0]), Math.trunc(rest[1])];
  rest[0] -= step[0];
  rest[1] -= step[1];
  moveBy(step[0], step[1]);
}

function hold() {
  gesture.timer = null;
  if (gesture.phase !== 'landed') return;
  gesture.phase = 'held';
  gesture.aimed = false;
  gesture.pressed = !pointerKept();
  if (gesture.pressed) holdButtons('finger', 1);
}

export function fingerDown(e) {
  ++page.inputs;
  fingers.set(e.pointerId, { start: where(e), at: where(e) });
  if (promptOpen()) {
    showKeyboard();
    return voidGesture();
  }
  if (isPalm(e) || fingers.size > 2) return voidGesture();
  if (fingers.size === 2) {
    if (gesture.phase === 'landed' && e.timeStamp - gesture.landedAt <= pairMs) {
      stopTimer();
      gesture.phase = 'pair';
    } else voidGesture();
    return;
  }
  gesture.phase = 'landed';
  gesture.landedAt = e.timeStamp;
  gesture.rest = [0, 0];
  if (!fingerMode.touchpad) moveTo(screenPoint(e), true);
  gesture.timer = setTimeout(hold, holdMs);
}

export function fingerMoved(e) {
  const finger = fingers.get(e.pointerId);
  if (!finger) return;
  ++page.inputs;
  if (isPalm(e)) voidGesture();
  for (const point of [...coalescedBefore(e), e]) {
    const to = where(point);
    // Motion within the slop of where the finger landed or rested is
    // none yet; once beyond it, it counts from there.
    const beyond = distance(to, finger.at) > slopPx;
    if (gesture.phase === 'pair' && beyond) voidGesture();
    if (gesture.phase === 'landed' && beyond) {
      stopTimer();
      gesture.phase = 'moving';
    }
    if (gesture.phase === 'held' && beyond) gesture.aimed = true;
    const moving = gesture.phase === 'moving' || (gesture.phase === 'held' && gesture.aimed);
    if (moving) follow(finger.at, to, point);
    if (moving) finger.at = to;
  }
}

// The last finger lifts at `e`: what the touch was.
function lifted(e) {
  const onChoice = () => fingerMode.touchpad || insideBounds(screenPoint(e));
  if (gesture.phase === 'landed') {
    stopTimer();
    // Under the finger, a choice is made only on it.
    if (!fingerMode.touchpad) moveTo(screenPoint(e), false);
    if (!pointerKept() || onChoice()) clickButtons('finger', 1);
  } else if (gesture.phase === 'held' && !gesture.pressed && gesture.aimed && onChoice()) {
    clickButtons('finger', 1);
  } else if (gesture.phase === 'pair' && e.timeStamp - gesture.landedAt <= pairTapMs) {
    clickButtons('finger', 2);
  }
  holdButtons('finger', 0);
  gesture.phase = 'none';
  gesture.pressed = false;
}

export function fingerUp(e) {
  if (!fingers.delete(e.pointerId)) return;
  ++page.inputs;
  if (e.type === 'pointercancel') voidGesture();
  if (fingers.size === 0) lifted(e);
}
