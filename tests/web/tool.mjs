// What the web tests take from the native build beside orvex-replay rather
// than read or write themselves: a script's events as orvex-replay's own
// reader reads them, and PNGs read and written by libpng, through
// orvex_web_test_tool (tool/), which run.sh builds.
import { execFileSync } from 'node:child_process';
import path from 'node:path';

// The tool of the build whose orvex-replay is `replay`.
export const testTool = (replay) => path.join(path.dirname(replay), '..', 'tests', 'orvex_web_test_tool');

function run(tool, args, input) {
  try {
    return execFileSync(tool, args.map(String), { input, stdio: 'pipe', maxBuffer: 1 << 30 });
  } catch (e) {
    throw new Error(`${path.basename(tool)} ${args[0]}: ${e.stderr ? e.stderr.toString().trim() : e.message}`);
  }
}

// What the page driver plays.
const playable = new Set(['move', 'press', 'release', 'text', 'key', 'view']);

// The events of a script, as orvex-replay reads and times them, and the time
// it ends at.
export function scriptEvents(tool, text) {
  const [head, ...events] = run(tool, ['script-events', '-'], text).toString('utf8').trim().split('\n').map((l) => JSON.parse(l));
  for (const [set, word] of [[head.noMouse, 'nomouse'], [head.noVga, 'novga'], [head.clock, 'clock']])
    if (set) throw new Error(`the browser tests do not play '${word}'`);
  for (const e of events) if (!playable.has(e.kind)) throw new Error(`line ${e.line}: the browser tests do not play '${e.kind}'`);
  return { events, endTime: head.endTime };
}

// A PNG, from its file or its bytes: its size and format, its RGB pixels,
// and for an indexed one its colour numbers, its palette and the
// transparency of its colours.
export function readPng(tool, source) {
  const file = typeof source === 'string';
  const out = run(tool, ['png-pixels', file ? source : '-'], file ? undefined : source);
  const end = out.indexOf(10);
  const { width, height, depth, colourType, interlaced, palette, transparency } = JSON.parse(out.toString('utf8', 0, end));
  const count = width * height, rgb = out.subarray(end + 1, end + 1 + 3 * count);
  const png = { width, height, format: { depth, colourType, interlaced }, rgb };
  if (palette === undefined) return png;
  return { ...png, indices: out.subarray(end + 1 + 3 * count, end + 1 + 4 * count), palette: Buffer.from(palette, 'hex'), transparency };
}

// A PNG written by libpng: `samples(x, y)` gives a pixel's samples, each of
// `depth` bits; `palette` and `transparency` are bytes, `gamma` the number
// of a gAMA chunk. A side of 0, which libpng does not write, is a PNG one
// pixel across whose header then says 0.
export function writePng(tool, { width, height, colourType, depth = 8, palette, transparency, gamma, samples }) {
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[colourType], bytes = depth / 8;
  const data = Buffer.alloc(width * height * channels * bytes);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x)
      samples(x, y).forEach((v, c) => {
        const at = ((y * width + x) * channels + c) * bytes;
        if (bytes === 2) data.writeUInt16BE(v, at);
        else data[at] = v;
      });
  const options = [
    ...(palette ? [`palette=${Buffer.from(palette).toString('hex')}`] : []),
    ...(transparency ? [`transparency=${Buffer.from(transparency).toString('hex')}`] : []),
    ...(gamma ? [`gamma=${gamma}`] : []),
  ];
  return run(tool, ['png-write', width, height, colourType, depth, ...options], data);
}
