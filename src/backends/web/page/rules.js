// The program's rules that the page applies too.

// The largest sprite: its width and height, and the bytes of its file
// with room to spare.
export const largestSprite = () => ({ w: 60, h: 40, fileBytes: 6 + 8 * 40 * 60 });

// The width and height of a sprite file as LOAD checks them, or null.
export function spriteSize(bytes) {
  if (bytes.length < 4) return null;
  const w = bytes[0] | (bytes[1] << 8), h = bytes[2] | (bytes[3] << 8);
  return w >= 1 && w <= 60 && h >= 1 && h <= 40 ? [w, h] : null;
}

// Whether a sprite's base name (without .TPS) can name a file: not empty,
// only dots and blanks, or a path.
export const nameAllowed = (base) => !(base.includes('/') || /^[.\s]*$/.test(base));
