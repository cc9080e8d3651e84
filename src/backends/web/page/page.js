// The page's state that the program's devices reach as orvexPage
// (web_devices.cpp, web_sync.cpp, orvex_web.cpp: start.js adds the
// functions they call) and the tests read: the program's parameters, the
// input queue, the stepped clock, the frames drawn, the unsaved flag and,
// once the program has ended, exitCode.
const params = location.search.slice(1).split('&').filter((p) => p !== '').map(decodeURIComponent);

export const page = {
  // The page's own parameter is "test"; the others are the program's.
  args: params.filter((p) => p !== 'test'),
  // [kind, a, b], as web_devices.cpp reads them (Input in input_queue.js).
  queue: [],
  // The program has unsaved work: the page asks before it is left.
  unsaved: false,
  // The frames drawn; picture.js adds the times of the first and the last
  // (firstFrame, frameAt), for the benchmark.
  frames: 0,
  // The user's inputs the page has handled, for the tests.
  inputs: 0,
  // The stepped clock of the test driver (stepped_clock.js).
  step: { on: params.includes('test'), nextInputAt: 0, now: -1, resume: null, reached: null, beeps: [] },
};

export const $ = (id) => document.getElementById(id);
