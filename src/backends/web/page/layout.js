// Where the picture goes and how large it is: the largest box of the old
// monitor's 4:3 shape that the stage has room for, with the panel beside
// the picture or below it, whichever leaves the picture larger.
import { $ } from './page.js';
import { sizePicture } from './picture.js';

// The largest 4:3 box of `w` x `h` device pixels.
function largestBox43(w, h) {
  const width = Math.max(1, Math.min(w, Math.floor((h * 4) / 3)));
  return { w: width, h: Math.max(1, Math.floor((width * 3) / 4)) };
}
// A box a few device pixels smaller where that makes its size whole CSS
// pixels: browsers round other sizes to units of their own, and a canvas
// a fraction off its pixels is scaled again, blurred.
function wholeCss(box, ratio) {
  const whole = (n) => Math.abs(n / ratio - Math.round(n / ratio)) < 1e-6;
  for (let w = box.w; w > box.w - 24 && w > 0; --w) {
    const h = Math.floor((w * 3) / 4);
    if (whole(w) && whole(h)) return { w, h };
  }
  return box;
}
const devicePixels = (cssPx, ratio) => Math.max(1, Math.floor(cssPx * ratio + 1e-6));

// The panel goes beside the picture or below it, wherever the picture
// comes out larger; below, the picture takes the height it needs and the
// panel the rest.
function placePanel() {
  const body = document.body, stage = $('stage'), side = $('side');
  const ratio = window.devicePixelRatio || 1;
  const width = document.documentElement.clientWidth, height = document.documentElement.clientHeight;
  stage.style.flex = '';
  body.classList.remove('below', 'placed');
  const beside = largestBox43(devicePixels(width - side.getBoundingClientRect().width, ratio), devicePixels(height, ratio));
  // A picture that has the whole height beside the panel cannot be larger
  // above it, with less height: no second layout to find that out.
  if (beside.w === Math.floor((devicePixels(height, ratio) * 4) / 3)) return;
  body.classList.add('below');
  const room = height - side.getBoundingClientRect().height;
  const below = largestBox43(devicePixels(width, ratio), devicePixels(room, ratio));
  const under = below.w > beside.w;
  body.classList.toggle('below', under);
  if (!under) return;
  // The height the picture needs, where it is less than the room: half a
  // device pixel more, as the browser rounds sizes to units of its own.
  const need = Math.ceil((below.w * 3) / 4);
  stage.style.flex = '0 0 ' + (need < devicePixels(room, ratio) ? (need + 0.5) / ratio : room) + 'px';
  body.classList.add('placed');
}

// Places the panel and the picture for the window as it is now.
export function layout() {
  placePanel();
  const canvas = $('screen');
  const area = $('stage').getBoundingClientRect();
  const ratio = window.devicePixelRatio || 1;
  const availW = devicePixels(area.width, ratio);
  const availH = devicePixels(area.height, ratio);
  const { w, h } = wholeCss(largestBox43(availW, availH), ratio);
  canvas.style.width = w / ratio + 'px';
  canvas.style.height = h / ratio + 'px';
  // Whole CSS pixels from the corner: the browser places a box at a
  // fraction of one where it likes, which would blur a column or a row.
  canvas.style.left = Math.floor((availW - w) / 2 / ratio) + 'px';
  canvas.style.top = Math.floor((availH - h) / 2 / ratio) + 'px';
  sizePicture(w, h);
}
