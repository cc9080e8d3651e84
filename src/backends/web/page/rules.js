// The program's rules that the page applies to the files it takes in, as
// the program's own code answers them (app/web_rules.cpp). The wasm
// answers once it has compiled: the list has sprites only after that (the
// folder is read in then), and a file to upload takes longer to pick.
import { withBytes } from './wasm_bytes.js';

// The largest sprite: its width and height, and the bytes of its file.
export const largestSprite = () => ({
  w: _orvex_max_sprite_width(),
  h: _orvex_max_sprite_height(),
  fileBytes: _orvex_max_sprite_file_size(),
});

// The width and height of a sprite file as LOAD checks them, or null.
export function spriteSize(bytes) {
  if (bytes.length < 4) return null;
  const w = bytes[0] | (bytes[1] << 8), h = bytes[2] | (bytes[3] << 8);
  return _orvex_sprite_header_valid(w, h) ? [w, h] : null;
}

// Whether a sprite's base name (without .TPS) can name its file, as LOAD
// and SAVE judge a typed one.
export function nameAllowed(base) {
  const utf8 = new TextEncoder().encode(base);
  return withBytes(utf8, (at) => _orvex_sprite_name_allowed(at, utf8.length) !== 0);
}
