// A PNG becomes a sprite as orvex-convert makes one: the browser decodes
// the image, the converter's own code (web_png.cpp) picks the colours. An
// indexed PNG is decoded with a palette whose red is the entry's number,
// so that its numbers come through whole; colour chunks are left out, so
// that the browser changes no colour, as the converter does.
import { chunk, concat, pngSignature } from './png_chunks.js';
import { largestSprite } from './rules.js';

function pngChunks(bytes) {
  if (bytes.length < 8 || pngSignature.some((v, i) => bytes[i] !== v)) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const chunks = [];
  for (let at = 8; at + 12 <= bytes.length; ) {
    const length = view.getUint32(at);
    if (at + 12 + length > bytes.length) break;
    const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
    chunks.push({ type, data: bytes.subarray(at + 8, at + 8 + length) });
    at += 12 + length;
    if (type === 'IEND') break;
  }
  return chunks;
}

// The image as RGBA, as the browser decodes the PNG `png` of w x h.
async function decodeRgba(png, w, h) {
  const picture = await createImageBitmap(new Blob([png], { type: 'image/png' }), { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
  const canvas = document.createElement('canvas');
  canvas.width = w;
  canvas.height = h;
  const context = canvas.getContext('2d');
  context.drawImage(picture, 0, 0);
  return context.getImageData(0, 0, w, h).data;
}

// Resolves to { bytes } of a sprite file or { error }.
export async function pngSprite(bytes) {
  const chunks = pngChunks(bytes);
  if (!chunks) return { error: 'not a PNG file' };
  const header = chunks[0] && chunks[0].type === 'IHDR' && chunks[0].data.length === 13 ? chunks[0].data : null;
  if (!header) return { error: 'damaged PNG (it has no header)' };
  const view = new DataView(header.buffer, header.byteOffset, 13);
  const w = view.getUint32(0), h = view.getUint32(4);
  const size = w + ' x ' + h + ' pixels';
  const largest = largestSprite();
  if (!w || !h) return { error: 'the image is empty (' + size + ')' };
  if (w > largest.w || h > largest.h) return { error: size + ' is too large for a sprite (at most ' + largest.w + ' x ' + largest.h + ')' };
  const indexed = header[9] === 3;
  const find = (type) => chunks.find((c) => c.type === type);
  const palette = find('PLTE'), alpha = find('tRNS');
  if (indexed && !palette) return { error: 'damaged PNG (it has no palette)' };
  const entries = indexed ? Math.min(256, Math.floor(palette.data.length / 3)) : 0;
  let decodable = [chunks[0]];
  if (indexed) {
    const numbers = new Uint8Array(3 * entries);
    for (let i = 0; i < entries; ++i) numbers.set([i, 255, 0], 3 * i);
    decodable.push({ type: 'PLTE', data: numbers });
  } else if (alpha) decodable.push(alpha);
  decodable = decodable.concat(chunks.filter((c) => c.type === 'IDAT'));
  const png = concat([pngSignature, ...decodable.map((c) => chunk(c.type, c.data)), chunk('IEND', new Uint8Array(0))]);
  let rgba;
  try {
    rgba = await decodeRgba(png, w, h);
  } catch (e) {
    return { error: 'damaged PNG (the browser cannot decode it)' };
  }
  let pixels = rgba;
  if (indexed) {
    pixels = new Uint8Array(w * h);
    for (let i = 0; i < w * h; ++i) {
      if (rgba[4 * i + 1] !== 255 || rgba[4 * i + 3] !== 255) return { error: 'damaged PNG (a colour is not in its palette of ' + entries + ')' };
      pixels[i] = rgba[4 * i];
    }
  }
  const rgb = indexed ? palette.data.subarray(0, 3 * entries) : new Uint8Array(0);
  const alphas = indexed && alpha ? alpha.data.subarray(0, 256) : new Uint8Array(0);
  const at = _malloc(pixels.length + rgb.length + alphas.length + largest.fileBytes);
  try {
    HEAPU8.set(pixels, at);
    HEAPU8.set(rgb, at + pixels.length);
    HEAPU8.set(alphas, at + pixels.length + rgb.length);
    const out = at + pixels.length + rgb.length + alphas.length;
    const length = _orvex_png_sprite(w, h, at, indexed ? 1 : 0, at + pixels.length, entries, at + pixels.length + rgb.length, alphas.length, out);
    return { bytes: HEAPU8.slice(out, out + length) };
  } finally {
    _free(at);
  }
}
