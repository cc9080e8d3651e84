// Export PNG: a sprite file as an 8-bit indexed PNG with the screen's
// palette, as orvex-convert writes it.
import { paletteRgb } from './picture.js';
import { chunk, concat, deflate, pngSignature } from './png_chunks.js';
import { spriteSize } from './rules.js';

// The PNG of the sprite file `bytes`, each pixel a scale x scale block,
// colour 0 transparent when asked; null for no sprite file.
export async function spritePng(bytes, scale, transparent) {
  const size = spriteSize(bytes);
  if (!size) return null;
  const [w, h] = size;
  const W = w * scale, H = h * scale;
  const raw = new Uint8Array((W + 1) * H);
  for (let y = 0; y < H; ++y)
    for (let x = 0; x < W; ++x) raw[y * (W + 1) + 1 + x] = bytes[4 + Math.floor(y / scale) * w + Math.floor(x / scale)] || 0;
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, W);
  view.setUint32(4, H);
  header.set([8, 3, 0, 0, 0], 8);
  return concat([
    pngSignature,
    chunk('IHDR', header),
    chunk('PLTE', paletteRgb),
    ...(transparent ? [chunk('tRNS', new Uint8Array([0]))] : []),
    chunk('IDAT', await deflate(raw)),
    chunk('IEND', new Uint8Array(0)),
  ]);
}
