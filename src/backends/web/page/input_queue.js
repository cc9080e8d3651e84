// The program's input queue and the live clock's wait for it: the page
// puts the user's input in the queue, the program's devices
// (web_devices.cpp) take it from there while they run.
import { page } from './page.js';

// The kinds of input the page queues, as web_devices.cpp's Input numbers
// them: [kind, a, b].
export const Input = { move: 1, buttons: 2, code: 3, break: 5, text: 6, show: 7, moveBy: 8 };

let wake = null;
export function queueInput(event) {
  if (page.exitCode !== undefined) return;
  page.queue.push(event);
  if (wake) wake();
}

// The program waits for input (or for its time to pass).
export const programWaits = () => wake !== null;

// Resolves at the next input, or after `ms` when it is not negative; at
// once when input is queued, unless only `fresh` input counts.
export function waitForInput(ms, fresh) {
  if (page.queue.length && !fresh) return Promise.resolve();
  return new Promise((resolve) => {
    let timer = null;
    wake = () => {
      wake = null;
      if (timer !== null) clearTimeout(timer);
      resolve();
    };
    if (ms >= 0) timer = setTimeout(wake, ms);
  });
}
