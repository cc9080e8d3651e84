// A PNG becomes a sprite as orvex-convert makes one: the converter's own
// reader (web_png.cpp) takes its chunks and makes the sprite, the browser's
// DecompressionStream unpacks the image data between, as zlib does for the
// converter.
import { concat } from './png_chunks.js';
import { cString, withBytes } from './wasm_bytes.js';

const Unpacked = { whole: 0, tooMuch: 1, notAStream: 2 };

// The zlib stream `bytes` unpacked, up to `most` bytes.
async function unpack(bytes, most) {
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate')).getReader();
  const parts = [];
  let total = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return { how: Unpacked.whole, data: concat(parts) };
      total += value.length;
      if (total > most) {
        reader.cancel().catch(() => {});
        return { how: Unpacked.tooMuch, data: new Uint8Array(0) };
      }
      parts.push(value);
    }
  } catch {
    return { how: Unpacked.notAStream, data: new Uint8Array(0) };
  }
}

// Resolves to { bytes } of a sprite file or { error }.
export async function pngSprite(bytes) {
  const png = withBytes(bytes, (at) => _orvex_png_read(at, bytes.length));
  try {
    if (HEAPU8[_orvex_png_error(png)] !== 0) return { error: cString(_orvex_png_error(png)) };
    const at = _orvex_png_compressed(png);
    const { how, data } = await unpack(HEAPU8.slice(at, at + _orvex_png_compressed_length(png)), _orvex_png_most_unpacked(png));
    const length = withBytes(data, (at) => _orvex_png_unpacked(png, how, at, data.length));
    if (length === 0) return { error: cString(_orvex_png_error(png)) };
    const file = _orvex_png_sprite_file(png);
    return { bytes: HEAPU8.slice(file, file + length) };
  } finally {
    _orvex_png_end(png);
  }
}
