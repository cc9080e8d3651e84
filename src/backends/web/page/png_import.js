// A PNG becomes a sprite as orvex-convert makes one: the converter's own
// reader (web_png.cpp) takes its chunks and makes the sprite, the browser's
// DecompressionStream unpacks the image data between, as zlib does for the
// converter.
import { concat } from './png_chunks.js';

const Unpacked = { whole: 0, tooMuch: 1, notAStream: 2 };

function text(at) {
  let end = at;
  while (HEAPU8[end] !== 0) ++end;
  return new TextDecoder().decode(HEAPU8.subarray(at, end));
}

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

// Copies `bytes` into the wasm's memory for the call `use(at)`.
function withBytes(bytes, use) {
  const at = _malloc(Math.max(1, bytes.length));
  try {
    HEAPU8.set(bytes, at);
    return use(at);
  } finally {
    _free(at);
  }
}

// Resolves to { bytes } of a sprite file or { error }.
export async function pngSprite(bytes) {
  const png = withBytes(bytes, (at) => _orvex_png_read(at, bytes.length));
  try {
    if (HEAPU8[_orvex_png_error(png)] !== 0) return { error: text(_orvex_png_error(png)) };
    const at = _orvex_png_compressed(png);
    const { how, data } = await unpack(HEAPU8.slice(at, at + _orvex_png_compressed_length(png)), _orvex_png_most_unpacked(png));
    const length = withBytes(data, (at) => _orvex_png_unpacked(png, how, at, data.length));
    if (length === 0) return { error: text(_orvex_png_error(png)) };
    const file = _orvex_png_sprite_file(png);
    return { bytes: HEAPU8.slice(file, file + length) };
  } finally {
    _orvex_png_end(png);
  }
}
