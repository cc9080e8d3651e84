// The stepped clock of the page's test mode (?test): the program runs on
// orvex-replay's virtual time and stops whenever the driver's next input
// is due; the driver's promise is kept there, and the program goes on once
// the driver names its next time or asks for the picture.
import { Input } from './input_queue.js';
import { page } from './page.js';
import { pictureBase64 } from './picture.js';

// The program stops at `now` (ms) until the driver goes on.
export function stopForDriver(now) {
  page.step.now = now;
  return new Promise((resolve) => {
    page.step.resume = resolve;
    if (page.step.reached) {
      const reached = page.step.reached;
      page.step.reached = null;
      reached(now);
    }
  });
}

// Lets the program go on after `beforeResuming`; resolves at its next stop.
function resumeUntilStop(beforeResuming) {
  return new Promise((resolve) => {
    if (page.exitCode !== undefined) return resolve(page.step.now);
    page.step.reached = resolve;
    beforeResuming();
    const resume = page.step.resume;
    page.step.resume = null;
    if (resume) resume();
  });
}

// Lets the program run until the input due at `time` can be given.
export const reach = (time) =>
  resumeUntilStop(() => {
    page.step.nextInputAt = time;
  });

// The picture as it is now, as 320 x 200 RGBA in base64.
export async function view() {
  await resumeUntilStop(() => page.queue.push([Input.show, 0, 0]));
  return pictureBase64();
}

// The program has ended: a driver waiting for its next stop has it.
export function endForDriver() {
  if (page.step.reached) page.step.reached(page.step.now);
  page.step.reached = null;
}
