// Centres an icon PNG as orvex-convert writes it (8-bit indexed, not
// interlaced, opaque) on a square of its colour 0, for the icons that a
// system crops to a shape of its own (a maskable icon keeps what matters
// within the middle 80 % circle) or lays on a ground of its own (a touch
// icon).
//
// node square_icon.mjs IN.png SIZE OUT.png
import fs from 'node:fs';
import zlib from 'node:zlib';

const [inPath, sizeText, outPath] = process.argv.slice(2);
const size = Number(sizeText);
if (!outPath || !(size > 0)) {
  console.error('usage: node square_icon.mjs IN.png SIZE OUT.png');
  process.exit(2);
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

const png = fs.readFileSync(inPath);
const chunks = {};
for (let at = 8; at < png.length; ) {
  const length = png.readUInt32BE(at), type = png.toString('latin1', at + 4, at + 8);
  (chunks[type] = chunks[type] || []).push(png.subarray(at + 8, at + 8 + length));
  at += 12 + length;
}
const header = chunks.IHDR[0];
const w = header.readUInt32BE(0), h = header.readUInt32BE(4);
if (header[8] !== 8 || header[9] !== 3 || header[12] !== 0 || chunks.tRNS) throw new Error(`${inPath}: not an opaque 8-bit indexed PNG`);
if (w > size || h > size) throw new Error(`${inPath}: larger than ${size}`);

// The rows without their filters (one byte a pixel).
const raw = zlib.inflateSync(Buffer.concat(chunks.IDAT));
const pixels = Buffer.alloc(w * h);
for (let y = 0; y < h; ++y) {
  const filter = raw[y * (w + 1)], row = raw.subarray(y * (w + 1) + 1, (y + 1) * (w + 1));
  for (let x = 0; x < w; ++x) {
    const a = x ? pixels[y * w + x - 1] : 0, b = y ? pixels[(y - 1) * w + x] : 0, c = x && y ? pixels[(y - 1) * w + x - 1] : 0;
    const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
    const predicted = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
    pixels[y * w + x] = (row[x] + predicted) & 255;
  }
}
const left = Math.floor((size - w) / 2), top = Math.floor((size - h) / 2);
const out = Buffer.alloc(size * (size + 1));
for (let y = 0; y < h; ++y) pixels.copy(out, (top + y) * (size + 1) + 1 + left, y * w, (y + 1) * w);
const squareHeader = Buffer.from(header);
squareHeader.writeUInt32BE(size, 0);
squareHeader.writeUInt32BE(size, 4);
fs.writeFileSync(outPath, Buffer.concat([png.subarray(0, 8), chunk('IHDR', squareHeader), chunk('PLTE', chunks.PLTE[0]),
  chunk('IDAT', zlib.deflateSync(out, { level: 9 })), chunk('IEND', Buffer.alloc(0))]));
