// Where the picture goes and how large it is: the largest box of the old
// monitor's 4:3 shape that the stage has room for, with the panel where it
// leaves the picture largest: beside it (as narrow as the panel's controls
// allow, wider where the picture leaves room), below it, or, where neither
// leaves the picture 90 % of the window's own largest 4:3 box, folded into
// a rail of what the picture leaves, whose button opens the panel over the
// picture. Nothing scrolls.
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
// The least share of the window's largest 4:3 box the picture has beside
// or below the panel before the panel folds.
const leastShare = 0.9;

// The panel's height for its content at `width` CSS px (none: the whole
// window's), the list at its least.
function panelHeight(width) {
  const side = $('side');
  side.style.width = width === undefined ? '' : width + 'px';
  return side.getBoundingClientRect().height;
}
// A length of the page's style sheet (a custom property in em) in CSS px.
function styleLength(name) {
  const style = getComputedStyle(document.body);
  return parseFloat(style.getPropertyValue(name)) * parseFloat(style.fontSize);
}

// The panel's place: { place: 'beside' | 'below' | 'folded', size: its
// width beside, or the height below that the picture may take }.
function choosePlace(width, height, ratio) {
  const body = document.body;
  const whole = largestBox43(devicePixels(width, ratio), devicePixels(height, ratio));
  const fits = [];
  body.classList.add('measuring');
  // Beside: as many columns of controls as the picture leaves room for, up
  // to three, and more than one only where one does not hold them.
  const column = styleLength('--cell'), gap = styleLength('--gap'), padding = 2 * styleLength('--pad');
  const widthFor = (columns) => Math.ceil(padding + columns * column + (columns - 1) * gap);
  const room = width - whole.w / ratio;
  for (let columns = 1; columns <= 3; ++columns) {
    const panel = Math.max(widthFor(columns), Math.min(room, widthFor(3)));
    if (panel > width / 2) break;
    if (panelHeight(panel) > height) continue;
    fits.push({ place: 'beside', size: panel, picture: largestBox43(devicePixels(width - panel, ratio), devicePixels(height, ratio)) });
    break;
  }
  body.classList.add('below');
  const under = height - panelHeight();
  if (under > 0) fits.push({ place: 'below', size: under, picture: largestBox43(devicePixels(width, ratio), devicePixels(under, ratio)) });
  body.classList.remove('below', 'measuring');
  $('side').style.width = '';
  const best = fits.reduce((a, b) => (b.picture.w > a.picture.w ? b : a), { picture: { w: 0 } });
  return best.picture.w >= leastShare * whole.w ? best : { place: 'folded' };
}

// Places the panel for the window as it is now.
function placePanel() {
  const body = document.body, stage = $('stage'), side = $('side');
  const ratio = window.devicePixelRatio || 1;
  const width = document.documentElement.clientWidth, height = document.documentElement.clientHeight;
  stage.style.flex = '';
  side.style.width = side.style.height = '';
  body.classList.remove('below', 'placed', 'folded', 'roomy');
  const { place, size } = choosePlace(width, height, ratio);
  if (place === 'beside') {
    side.style.width = size + 'px';
  } else if (place === 'below') {
    body.classList.add('below');
    // The height the picture needs, where it is less than the room: half a
    // device pixel more, as the browser rounds sizes to units of their own.
    const room = devicePixels(size, ratio);
    const need = Math.ceil((largestBox43(devicePixels(width, ratio), room).w * 3) / 4);
    stage.style.flex = '0 0 ' + (need < room ? (need + 0.5) / ratio : size) + 'px';
    body.classList.add('placed');
  } else {
    // The rail takes what the picture leaves beside a rail of its least
    // width, or below one of its least height.
    body.classList.add('folded');
    const across = width >= height, rail = styleLength('--rail');
    body.classList.toggle('below', !across);
    const picture = across
      ? largestBox43(devicePixels(width - rail, ratio), devicePixels(height, ratio))
      : largestBox43(devicePixels(width, ratio), devicePixels(height - rail, ratio));
    const spare = Math.floor(((across ? width * ratio - picture.w : height * ratio - picture.h) / ratio) * 64) / 64;
    side.style[across ? 'width' : 'height'] = spare + 'px';
    // The notes stand in the rail where they fit there, else over the
    // picture.
    body.classList.toggle('roomy', spare >= styleLength('--roomy'));
    if (side.scrollHeight > side.clientHeight + 1 || side.scrollWidth > side.clientWidth + 1) body.classList.remove('roomy');
  }
  if (place !== 'folded') showSheet(false);
}

// The prompt's field over the prompt's band (columns 1 to 318, rows 80 to
// 110 of the screen), where the browser scrolls the band into view and a
// finger on the band brings the keyboard back.
function placeTyping(left, top, w, h) {
  const field = $('typing');
  field.style.left = left + (w * 1) / 320 + 'px';
  field.style.top = top + (h * 80) / 200 + 'px';
  field.style.width = (w * 318) / 320 + 'px';
  field.style.height = (h * 31) / 200 + 'px';
}

// The list as tall as its sprites, where the panel has room: its lines
// are known only while it is shown.
function fitList() {
  const list = $('files');
  list.style.height = '';
  if (!list.options.length || !list.getClientRects().length) return;
  const line = list.options[0].getBoundingClientRect().height, frame = list.offsetHeight - list.clientHeight;
  if (line > 0) list.style.height = list.options.length * line + frame + 'px';
}

// Places the panel and the picture for the window as it is now.
export function layout() {
  // The panel opened over the picture stands out of the page's flow: the
  // picture is placed as with the panel folded.
  const sheet = document.body.classList.contains('sheet');
  document.body.classList.remove('sheet');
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
  const left = Math.floor((availW - w) / 2 / ratio), top = Math.floor((availH - h) / 2 / ratio);
  canvas.style.left = left + 'px';
  canvas.style.top = top + 'px';
  placeTyping(left, top, w / ratio, h / ratio);
  sizePicture(w, h);
  if (sheet && document.body.classList.contains('folded')) document.body.classList.add('sheet');
  fitList();
}

// The panel's content changed (a note, the list, the on-screen buttons):
// it may need another place. In full screen only the picture shows.
export function panelChanged() {
  if (!document.fullscreenElement) layout();
}

// The folded panel's button opens the panel over the picture and closes it.
function showSheet(on) {
  document.body.classList.toggle('sheet', on);
  fitList();
  $('fold').setAttribute('aria-expanded', String(on));
  $('fold').textContent = on ? 'Close' : '\u2630';
}
$('fold').addEventListener('click', () => showSheet(!document.body.classList.contains('sheet')));
