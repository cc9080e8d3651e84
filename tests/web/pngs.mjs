// PNGs of every kind a sprite may come from: indexed in the default palette
// and in another, grey, RGB, with alpha, 16-bit, and some that are no
// sprite. libpng writes them, through the tests' tool.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { chunk, concat, pngSignature } from '../../src/backends/web/page/png_chunks.js';
import { readPng, writePng } from './tool.mjs';

// The cases, {name: bytes}; `numbers` is orvex-convert's PNG of a 60 x 40
// sprite of every colour number, in the default palette.
export function pngCases(tool, numbers) {
  const palette = readPng(tool, numbers).palette;
  let seed = 12345;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const other = Buffer.alloc(3 * 40);
  for (let i = 0; i < other.length; ++i) other[i] = random(256);
  const gamma = 15000;
  const png = (description) => writePng(tool, description);
  const cases = {
    // Every colour number, the repeated colours of the palette's end too.
    'numbers.png': numbers,
    // Only the palette's beginning, some of it transparent.
    'start.png': png({ width: 16, height: 16, colourType: 3, palette: palette.subarray(0, 48), transparency: [255, 0, 127, 128],
      samples: (x, y) => [(x + y) % 16] }),
    'other.png': png({ width: 40, height: 30, colourType: 3, palette: other, transparency: [10, 200], samples: () => [random(40)] }),
    'grey.png': png({ width: 30, height: 20, colourType: 0, gamma, samples: () => [random(256)] }),
    'grey16.png': png({ width: 20, height: 10, colourType: 0, depth: 16, samples: () => [random(65536)] }),
    'rgb.png': png({ width: 60, height: 40, colourType: 2, gamma, samples: () => [random(256), random(256), random(256)] }),
    'rgb16.png': png({ width: 12, height: 12, colourType: 2, depth: 16, samples: () => [random(65536), random(65536), random(65536)] }),
    'alpha.png': png({ width: 25, height: 25, colourType: 6, samples: () => [random(256), random(256), random(256), [0, 127, 128, 255][random(4)]] }),
    'greyalpha.png': png({ width: 10, height: 5, colourType: 4, samples: () => [random(256), random(2) * 255] }),
    'empty.png': png({ width: 0, height: 5, colourType: 0, samples: () => [0] }),
    'wide.png': png({ width: 61, height: 10, colourType: 0, samples: () => [0] }),
    'tall.PNG': png({ width: 10, height: 41, colourType: 2, samples: () => [0, 0, 0] }),
    'text.png': Buffer.from('not a picture\n'),
  };
  const cut = png({ width: 8, height: 8, colourType: 2, samples: () => [1, 2, 3] });
  cases['cut.png'] = cut.subarray(0, cut.length - 30);
  return cases;
}

// The PNGs of Go's image tests, PngSuite's among them, as Debian ships
// them: {name: bytes} under names the folder takes (g00.png...), and
// {name: where it came from}.
export const goPngFolder = '/usr/share/go-1.19/src/image/png/testdata';
export function goPngs() {
  const files = [goPngFolder, path.join(goPngFolder, 'pngsuite')].flatMap((dir) =>
    fs.readdirSync(dir).filter((f) => f.endsWith('.png')).sort().map((f) => path.join(dir, f)));
  const cases = {}, sources = {};
  files.forEach((file, i) => {
    const name = 'g' + String(i).padStart(2, '0') + '.png';
    cases[name] = fs.readFileSync(file);
    sources[name] = path.relative(goPngFolder, file);
  });
  return { cases, sources };
}

// PNGs made to be refused, or read, where a reader might slip: chunks
// written by hand, the image data compressed by zlib.
export function hostilePngs() {
  const be32 = (v) => { const b = Buffer.alloc(4); b.writeUInt32BE(v); return b; };
  const header = (w, h, depth, colourType, interlace = 0) =>
    chunk('IHDR', concat([be32(w), be32(h), new Uint8Array([depth, colourType, 0, 0, interlace])]));
  const png = (...chunks) => Buffer.from(concat([pngSignature, ...chunks, chunk('IEND', new Uint8Array(0))]));
  const image = (rows) => chunk('IDAT', zlib.deflateSync(Buffer.from(rows)));
  const grey = [0, 1, 2, 3, 4];
  return {
    // Index 200 in a palette of 4.
    'beyond.png': png(header(2, 1, 8, 3), chunk('PLTE', new Uint8Array(12).fill(60)), image([0, 1, 200])),
    'pal257.png': png(header(2, 1, 8, 3), chunk('PLTE', new Uint8Array(3 * 257)), image([0, 1, 2])),
    'palodd.png': png(header(2, 1, 8, 3), chunk('PLTE', new Uint8Array(7)), image([0, 1, 2])),
    'nopal.png': png(header(2, 1, 8, 3), image([0, 1, 2])),
    'rgb4.png': png(header(2, 1, 4, 2), image([0, 0, 0, 0, 0])),
    'pal16.png': png(header(2, 1, 16, 3), chunk('PLTE', new Uint8Array(6)), image([0, 0, 0, 0, 0])),
    'type5.png': png(header(2, 1, 8, 5), image([0, 0, 0])),
    'garbage.png': png(header(4, 1, 8, 0), chunk('IDAT', Buffer.from('x\x9c not a stream'))),
    'cutzlib.png': png(header(4, 1, 8, 0), chunk('IDAT', zlib.deflateSync(Buffer.from(grey)).subarray(0, 6))),
    'trailing.png': png(header(4, 1, 8, 0), chunk('IDAT', Buffer.concat([zlib.deflateSync(Buffer.from(grey)), Buffer.from([7, 7])]))),
    'short.png': png(header(4, 2, 8, 0), image(grey)),
    'filter9.png': png(header(4, 1, 8, 0), image([9, 1, 2, 3, 4])),
    'flood.png': png(header(4, 1, 8, 0), image(new Uint8Array(100000))),
    'crc.png': (() => { const b = png(header(4, 1, 8, 0), image(grey)); b[29] ^= 1; return b; })(),
    'critical.png': png(header(4, 1, 8, 0), chunk('QQQQ', new Uint8Array(0)), image(grey)),
    'noheadr.png': png(image(grey)),
    // Good ones of a kind the other cases lack: interlaced, 2-bit grey with a
    // colour key, tRNS before the palette (ignored), data split by a text chunk.
    'laced.png': png(header(3, 3, 8, 0, 1), image([0, 9, 0, 5, 0, 7, 3, 1, 4, 2, 4, 0, 1, 2, 3])),
    'grey2key.png': png(header(4, 1, 2, 0), chunk('tRNS', new Uint8Array([0, 2])), image([0, 0x1b])),
    'earlyt.png': png(header(2, 1, 8, 3), chunk('tRNS', new Uint8Array([0])), chunk('PLTE', new Uint8Array(6).fill(200)), image([0, 0, 1])),
    'split.png': (() => {
      const data = zlib.deflateSync(Buffer.from(grey));
      return png(header(4, 1, 8, 0), chunk('IDAT', data.subarray(0, 3)), chunk('tEXt', Buffer.from('a\0b')), chunk('IDAT', data.subarray(3)));
    })(),
  };
}
