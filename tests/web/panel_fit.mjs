// The panel on screens from 320 x 480 to 3840 x 2160, upright and across:
// every control of it on the screen without scrolling (in the sheet over
// the picture where the panel is folded), at least 44 x 44 CSS px where
// fingers use it, never over the picture; the list as tall as its
// sprites, a line where it has none; a note whole and on the screen;
// Scale and the transparency wherever Export PNG is; and on screens across
// of 800 x 600 and more the picture 90 % at least of the window's largest
// 4:3 box.
import { PageDriver } from './page_driver.mjs';

const phone = (width, height, deviceScaleFactor = 3) => ({ width, height, deviceScaleFactor, hasTouch: true, isMobile: true });
const desk = (width, height) => ({ width, height, deviceScaleFactor: 1 });
export const panelScreens = [
  phone(320, 480, 2), phone(480, 320, 2), phone(360, 640), phone(640, 360), phone(390, 844), phone(844, 390),
  phone(768, 1024, 2), phone(1024, 768, 2), phone(820, 1180, 2), phone(1180, 820, 2),
  desk(800, 600), desk(600, 800), desk(1024, 768), desk(1366, 768), desk(1920, 1080), desk(1080, 1920),
  desk(3840, 2160), desk(2160, 3840),
];

// The controls on screen and what the page shows of them, in CSS px.
function panelSeen() {
  const box = (e) => e.getBoundingClientRect().toJSON();
  const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
  const side = document.getElementById('side');
  const controls = [...side.querySelectorAll('button, select, input:not([type=checkbox]):not([type=file]), label.option')]
    .filter(shown)
    .map((e) => ({ id: e.id || e.textContent.trim(), ...box(e) }));
  const list = document.getElementById('files');
  return {
    controls,
    picture: box(document.getElementById('screen')),
    side: box(side),
    sideScrolls: side.scrollHeight > side.clientHeight + 1 || side.scrollWidth > side.clientWidth + 1,
    pageScrolls: document.scrollingElement.scrollHeight > innerHeight || document.scrollingElement.scrollWidth > innerWidth,
    list: shown(list)
      ? { ...box(list), scrolls: list.scrollHeight > list.clientHeight + 1, options: list.options.length,
          line: list.options[0].getBoundingClientRect().height, frame: list.offsetHeight - list.clientHeight }
      : null,
    // The panel's height that its shown parts and their gaps leave.
    room: (() => {
      const parts = [...side.children].filter(shown), style = getComputedStyle(side);
      const used = parts.reduce((sum, e) => sum + e.getBoundingClientRect().height, 0) + (parts.length - 1) * parseFloat(style.rowGap);
      return side.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom) - used;
    })(),
    empty: shown(document.getElementById('empty')) ? box(document.getElementById('empty')) : null,
    note: shown(document.getElementById('note')) ? { ...box(document.getElementById('note')), cut: document.getElementById('note').scrollHeight > document.getElementById('note').clientHeight + 1 } : null,
    folded: document.body.classList.contains('folded'),
    sheet: document.body.classList.contains('sheet'),
    touch: document.body.classList.contains('touch'),
  };
}

// Checks the panel of `driver` at `viewport`; `what` names the state.
// Returns the smallest control's side.
export async function checkPanel(driver, viewport, what, check) {
  const seen = await driver.page.evaluate(panelSeen);
  const name = `${viewport.width} x ${viewport.height}${what ? ', ' + what : ''}`;
  const inside = (r) => r.left >= -0.01 && r.top >= -0.01 && r.right <= viewport.width + 0.01 && r.bottom <= viewport.height + 0.01;
  check(!seen.pageScrolls && !seen.sideScrolls, `${name}: the page or the panel scrolls`);
  for (const c of seen.controls) {
    check(inside(c), `${name}: ${c.id} is off the screen (${Math.round(c.left)}, ${Math.round(c.top)}, ${Math.round(c.width)} x ${Math.round(c.height)})`);
    if (seen.touch) check(c.width >= 44 - 0.01 && c.height >= 44 - 0.01, `${name}: ${c.id} is ${c.width.toFixed(1)} x ${c.height.toFixed(1)}, less than 44 x 44`);
    // The note over a folded panel lies over the picture until closed.
    const over = !seen.sheet && !['dismiss', 'reload'].includes(c.id) && c.left < seen.picture.right - 0.01 && c.right > seen.picture.left + 0.01 && c.top < seen.picture.bottom - 0.01 && c.bottom > seen.picture.top + 0.01;
    check(!over, `${name}: ${c.id} lies over the picture`);
  }
  const ids = seen.controls.map((c) => c.id);
  // The mouse's buttons on the screen where fingers use the page, and only there.
  check(['left', 'right'].every((id) => ids.includes(id) === (seen.touch && !seen.sheet)), `${name}: the on-screen Left and Right ${seen.touch ? 'lack' : 'show'}`);
  if (ids.includes('png')) check(ids.includes('scaling') && ids.includes('transparency'), `${name}: Export PNG without Scale or the transparency`);
  // The list shows every sprite, unless the panel has no room left; it is
  // no taller than its lines.
  if (seen.list) {
    check(!seen.list.scrolls || seen.room < 1, `${name}: the list of ${seen.list.options} scrolls, with ${seen.room.toFixed(0)} px to spare`);
    check(seen.list.height <= seen.list.options * seen.list.line + seen.list.frame + 1, `${name}: the list of ${seen.list.options} is ${seen.list.height.toFixed(0)} tall`);
  } else if (!seen.folded || seen.sheet) check(seen.empty && seen.empty.height <= 80, `${name}: the empty list is ${seen.empty && seen.empty.height.toFixed(0)} tall`);
  if (seen.note) check(inside(seen.note) && !seen.note.cut, `${name}: the note is cut or off the screen`);
  if (!seen.folded && !seen.sheet && viewport.width >= 800 && viewport.height >= 600 && viewport.width >= viewport.height) {
    const whole = Math.min(viewport.width, (viewport.height * 4) / 3);
    check(seen.picture.width >= 0.9 * whole - 0.5, `${name}: the picture is ${seen.picture.width} wide, less than 90 % of ${whole}`);
  }
  return seen.controls.reduce((least, c) => Math.min(least, c.width, c.height), Infinity);
}

// The panel of a new page at `viewport`, folded and opened where it folds,
// with an empty list, then after `upload(driver)` has put sprites in the
// folder with a note. Returns the smallest control's side on that screen.
export async function panelOnScreen(browser, url, viewport, upload, check) {
  // A folder of its own, in storage of its own.
  const context = await browser.createBrowserContext();
  const driver = await PageDriver.open(context, url, 'chromium', viewport);
  await driver.page.waitForFunction(() => orvexPage.test.frames() > 0);
  let least = Infinity;
  const each = async (what) => {
    least = Math.min(least, await checkPanel(driver, viewport, what, check));
    if (!(await driver.page.evaluate(() => document.body.classList.contains('folded')))) return;
    const fold = async () => driver.page.evaluate(() => document.getElementById('fold').click());
    await fold();
    least = Math.min(least, await checkPanel(driver, viewport, `${what}, the panel opened`, check));
    await fold();
  };
  await each('no sprites');
  const opened = await driver.page.evaluate(() => document.body.classList.contains('folded'));
  if (opened) await driver.page.evaluate(() => document.getElementById('fold').click());
  await upload(driver);
  if (opened) await driver.page.evaluate(() => document.getElementById('fold').click());
  await each('three sprites and a note');
  check(driver.errors.length === 0, `${viewport.width} x ${viewport.height}: page errors ${driver.errors}`);
  await context.close();
  return least;
}
