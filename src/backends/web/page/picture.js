// The picture: the program's 320 x 200 palette numbers, drawn as the
// desktop draws them: enlarged by whole numbers (each way as far as they
// fit), then sampled linearly to the canvas, a step of less than one pixel,
// so the pixels stay sharp and only their edges blend. The canvas is as
// large as the box layout.js gives it, in device pixels: the browser's own
// scaling filters more widely.
import { page, $ } from './page.js';

const canvas = $('screen');
const source = document.createElement('canvas');
source.width = 320;
source.height = 200;
const sourceContext = source.getContext('2d');
const image = sourceContext.createImageData(320, 200);
const enlarged = document.createElement('canvas');
const rgba = new Uint32Array(image.data.buffer);
const palette = new Uint32Array(256);
// The palette as the program gave it, three bytes a colour.
export const paletteRgb = new Uint8Array(768);
const indices = new Uint8Array(64000);
let framePending = false;
let paintAll = true;

export function setPalette(bytes) {
  paletteRgb.set(bytes);
  for (let i = 0; i < 256; ++i) palette[i] = 0xff000000 | (bytes[3 * i + 2] << 16) | (bytes[3 * i + 1] << 8) | bytes[3 * i];
  paintAll = true;
}

// The canvas becomes w x h device pixels.
export function sizePicture(w, h) {
  enlarged.width = 320 * Math.max(1, Math.floor(w / 320));
  enlarged.height = 200 * Math.max(1, Math.floor(h / 200));
  canvas.width = w;
  canvas.height = h;
  // Before the program's first picture there is nothing to draw.
  if (page.frames) paint(true);
  else paintAll = true;
}

// A frame of the program: the picture it presented.
function draw() {
  framePending = false;
  paint();
  page.frameAt = performance.now();
  if (!page.frames++) page.firstFrame = page.frameAt;
}

// Only the rectangle that changed since the last frame is drawn again (a
// moving pointer is a few pixels); a new size draws it all.
const painted = new Uint8Array(64000);
function paint(everything) {
  const all = everything || paintAll;
  paintAll = false;
  let x0 = 320, y0 = 200, x1 = -1, y1 = -1;
  for (let y = 0; y < 200; ++y)
    for (let x = 0, i = y * 320; x < 320; ++x, ++i)
      if (all || indices[i] !== painted[i]) {
        rgba[i] = palette[indices[i]];
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        y1 = y;
      }
  if (x1 < 0) return;
  painted.set(indices);
  const w = x1 - x0 + 1, h = y1 - y0 + 1;
  sourceContext.putImageData(image, 0, 0, x0, y0, w, h);
  const kx = enlarged.width / 320, ky = enlarged.height / 200;
  const whole = enlarged.getContext('2d');
  whole.imageSmoothingEnabled = false;
  whole.drawImage(source, x0, y0, w, h, x0 * kx, y0 * ky, w * kx, h * ky);
  // The last step blends each pixel with its neighbours: one more pixel
  // around the change, drawn through a clip from the whole picture.
  const sx = canvas.width / 320, sy = canvas.height / 200;
  const left = Math.floor(Math.max(0, x0 - 1) * sx), top = Math.floor(Math.max(0, y0 - 1) * sy);
  const right = Math.ceil(Math.min(320, x1 + 2) * sx), bottom = Math.ceil(Math.min(200, y1 + 2) * sy);
  const context = canvas.getContext('2d');
  context.save();
  context.beginPath();
  context.rect(left, top, right - left, bottom - top);
  context.clip();
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = 'low';
  context.drawImage(enlarged, 0, 0, canvas.width, canvas.height);
  context.restore();
}

// The program's picture, drawn at the next frame, or at once when
// `immediate` (the stepped clock's) and for the first picture.
export function present(pixels, immediate) {
  indices.set(pixels);
  if (immediate || !page.frames) draw();
  else if (!framePending) {
    framePending = true;
    requestAnimationFrame(draw);
  }
}

// The picture in graphics mode, the console in text mode.
export function setGraphicsMode(on) {
  $('stage').classList.toggle('text', !on);
}

// The picture last drawn, as 320 x 200 RGBA in base64.
export function pictureBase64() {
  const data = sourceContext.getImageData(0, 0, 320, 200).data;
  let text = '';
  for (let i = 0; i < data.length; i += 8192) text += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
  return btoa(text);
}
