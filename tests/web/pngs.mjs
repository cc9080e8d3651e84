// PNGs of every kind a sprite may come from, written here byte by byte:
// indexed in the default palette and in another, grey, RGB, with alpha,
// 16-bit, and some that are no sprite.
import zlib from 'node:zlib';

const crcTable = new Uint32Array(256).map((_, n) => {
  for (let k = 0; k < 8; ++k) n = n & 1 ? 0xedb88320 ^ (n >>> 1) : n >>> 1;
  return n;
});
function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  let crc = 0xffffffff;
  for (const byte of body) crc = crcTable[(crc ^ byte) & 255] ^ (crc >>> 8);
  const head = Buffer.alloc(4), tail = Buffer.alloc(4);
  head.writeUInt32BE(data.length);
  tail.writeUInt32BE((crc ^ 0xffffffff) >>> 0);
  return Buffer.concat([head, body, tail]);
}

// The data of the first chunk of `type`, or null.
export function pngChunk(png, type) {
  for (let at = 8; at + 12 <= png.length; at += 12 + png.readUInt32BE(at))
    if (png.toString('latin1', at + 4, at + 8) === type) return png.subarray(at + 8, at + 8 + png.readUInt32BE(at));
  return null;
}

// `samples(x, y)` gives a pixel's samples, each of `depth` bits.
export function encodePng({ width, height, colourType, depth = 8, palette, trns, extra = [], samples }) {
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[colourType];
  const bytesPer = depth / 8;
  const rows = [];
  for (let y = 0; y < height; ++y) {
    const row = Buffer.alloc(1 + width * channels * bytesPer);
    for (let x = 0; x < width; ++x)
      samples(x, y).forEach((v, c) => {
        const at = 1 + (x * channels + c) * bytesPer;
        if (bytesPer === 2) row.writeUInt16BE(v, at);
        else row[at] = v;
      });
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([depth, colourType, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk('IHDR', header),
    ...extra.map(([type, data]) => chunk(type, data)),
    ...(palette ? [chunk('PLTE', Buffer.from(palette))] : []),
    ...(trns ? [chunk('tRNS', Buffer.from(trns))] : []),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// The cases, {name: bytes}; `palette` is the default palette, 768 bytes.
export function pngCases(palette) {
  let seed = 12345;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const other = Buffer.alloc(3 * 40);
  for (let i = 0; i < other.length; ++i) other[i] = random(256);
  const gamma = ['gAMA', Buffer.from([0, 0, 0x3a, 0x98])];
  const cases = {
    // Every colour number, the repeated colours of the palette's end too.
    'numbers.png': encodePng({ width: 60, height: 40, colourType: 3, palette, samples: (x, y) => [(y * 60 + x) % 256] }),
    // Only the palette's beginning, some of it transparent.
    'start.png': encodePng({ width: 16, height: 16, colourType: 3, palette: palette.subarray(0, 48), trns: [255, 0, 127, 128],
      samples: (x, y) => [(x + y) % 16] }),
    'other.png': encodePng({ width: 40, height: 30, colourType: 3, palette: other, trns: [10, 200], samples: () => [random(40)] }),
    'grey.png': encodePng({ width: 30, height: 20, colourType: 0, extra: [gamma], samples: () => [random(256)] }),
    'grey16.png': encodePng({ width: 20, height: 10, colourType: 0, depth: 16, samples: () => [random(65536)] }),
    'rgb.png': encodePng({ width: 60, height: 40, colourType: 2, extra: [gamma], samples: () => [random(256), random(256), random(256)] }),
    'rgb16.png': encodePng({ width: 12, height: 12, colourType: 2, depth: 16, samples: () => [random(65536), random(65536), random(65536)] }),
    'alpha.png': encodePng({ width: 25, height: 25, colourType: 6, samples: () => [random(256), random(256), random(256), [0, 127, 128, 255][random(4)]] }),
    'greyalpha.png': encodePng({ width: 10, height: 5, colourType: 4, samples: () => [random(256), random(2) * 255] }),
    'empty.png': encodePng({ width: 0, height: 5, colourType: 0, samples: () => [0] }),
    'wide.png': encodePng({ width: 61, height: 10, colourType: 0, samples: () => [0] }),
    'tall.PNG': encodePng({ width: 10, height: 41, colourType: 2, samples: () => [0, 0, 0] }),
    'text.png': Buffer.from('not a picture\n'),
  };
  const cut = encodePng({ width: 8, height: 8, colourType: 2, samples: () => [1, 2, 3] });
  cases['cut.png'] = cut.subarray(0, cut.length - 30);
  return cases;
}
