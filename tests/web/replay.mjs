// What the browser tests share with orvex-replay: its scripts, its shots
// and runs of it in a directory of their own.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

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

// The events of a script, as orvex-replay times them.
export function parseScript(text) {
  const events = [];
  let now = 0;
  text.split('\n').forEach((raw, index) => {
    const line = raw.replace(/\r$/, '');
    const trimmed = line.trim();
    if (trimmed === '' || trimmed.startsWith('#')) return;
    const [command, ...args] = trimmed.split(/\s+/);
    const at = (kind, more) => events.push({ time: now, kind, line: index + 1, ...more });
    switch (command) {
      case 'wait':
        now += Number(args[0]);
        break;
      case 'move':
      case 'click':
        at('move', { x: Number(args[0]), y: Number(args[1]) });
        if (command === 'click') {
          at('press', { button: 'left' });
          now += 50;
          at('release', { button: 'left' });
        }
        break;
      case 'press':
      case 'release':
        at(command, { button: args[0] });
        break;
      case 'type':
        for (const ch of line.slice(line.indexOf('type') + 5)) at('text', { text: ch });
        break;
      case 'key':
        at('key', { name: args[0] });
        break;
      case 'view':
        at('view', { file: trimmed.slice(4).trim() });
        break;
      default:
        throw new Error(`line ${index + 1}: the browser tests do not play '${command}'`);
    }
  });
  return { events, endTime: now };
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

// An 8-bit PNG (indexed, RGB or RGBA, not interlaced): RGB triples, and for
// an indexed one its colour numbers and the transparency of its colours.
export function readPng(png, name = 'PNG') {
  let at = 8, width = 0, height = 0, type = 0, palette = null, transparency = Buffer.alloc(0);
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const kind = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
      if (body[8] !== 8 || ![2, 3, 6].includes(type) || body[12] !== 0) throw new Error(`${name}: not an 8-bit PNG read here`);
    } else if (kind === 'PLTE') palette = body;
    else if (kind === 'tRNS') transparency = body;
    else if (kind === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const bpp = { 2: 3, 3: 1, 6: 4 }[type];
  const stride = width * bpp;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const v = raw[y * (stride + 1) + 1 + x];
      const left = x >= bpp ? rows[y * stride + x - bpp] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const corner = x >= bpp && y > 0 ? rows[(y - 1) * stride + x - bpp] : 0;
      let p = 0;
      if (filter === 1) p = left;
      else if (filter === 2) p = up;
      else if (filter === 3) p = (left + up) >> 1;
      else if (filter === 4) {
        const e = left + up - corner, a = Math.abs(e - left), b = Math.abs(e - up), c = Math.abs(e - corner);
        p = a <= b && a <= c ? left : b <= c ? up : corner;
      }
      rows[y * stride + x] = (v + p) & 255;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) {
    if (type === 3) palette.copy(rgb, 3 * i, 3 * rows[i], 3 * rows[i] + 3);
    else rows.copy(rgb, 3 * i, bpp * i, bpp * i + 3);
  }
  return type === 3 ? { width, height, rgb, indices: rows, transparency } : { width, height, rgb };
}

// A shot of orvex-replay, or any PNG readPng reads, from its file.
export function readShot(file) {
  return readPng(fs.readFileSync(file), file);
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
