// What the browser tests share with orvex-replay: runs of it in a
// directory of their own, and its shots against the page's pictures.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// A folder of its own in /tmp for a test, removed when the process ends,
// whether the tests pass or fail, or an interrupt or a TERM ends them (an
// end that otherwise runs no exit handler).
const made = [];
process.on('exit', () => {
  for (const dir of made) fs.rmSync(dir, { recursive: true, force: true, maxRetries: 5 });
});
for (const [signal, number] of [['SIGINT', 2], ['SIGTERM', 15]]) process.on(signal, () => process.exit(128 + number));
export function tempDir(name) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `orvex-web-${name}-`));
  made.push(dir);
  return dir;
}

// Runs orvex-replay on `script` in a fresh directory holding `placed`
// ({name: bytes}, a directory for null: a name no file can be saved
// under); returns the directory, the status and the beeps.
export function runReplay(replay, script, args = [], placed = {}) {
  const dir = tempDir('replay');
  for (const [name, bytes] of Object.entries(placed))
    if (bytes === null) fs.mkdirSync(path.join(dir, name));
    else fs.writeFileSync(path.join(dir, name), bytes);
  fs.writeFileSync(path.join(dir, 'script.txt'), script);
  let status = 0;
  try {
    execFileSync(replay, ['--log', 'log.txt', 'script.txt', ...args], { cwd: dir, stdio: 'pipe' });
  } catch (e) {
    status = e.status;
  }
  const log = fs.readFileSync(path.join(dir, 'log.txt'), 'utf8');
  const beeps = [...log.matchAll(/^\d+ beep (\d+)$/gm)].map((m) => Number(m[1]));
  const exit = log.match(/^\d+ exit (\d+)$/m);
  return { dir, status, beeps, exit: exit ? Number(exit[1]) : null };
}

// The pixels of two pictures that differ: RGBA from the page against the
// RGB of a shot.
export function differentPixels(rgba, shot) {
  let count = 0;
  for (let i = 0; i < shot.width * shot.height; ++i)
    if (rgba[4 * i] !== shot.rgb[3 * i] || rgba[4 * i + 1] !== shot.rgb[3 * i + 1] || rgba[4 * i + 2] !== shot.rgb[3 * i + 2])
      ++count;
  return count;
}
