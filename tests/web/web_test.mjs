// The web page in real browsers against orvex-replay: every view of a
// script shows the same pixels in the page as in the replay's PNG, the
// beeps and the exit are the same, and the page's files are real files.
//
// node web_test.mjs PUPPETEER_DIR PAGE ORVEX_REPLAY
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { DesktopSession, desktopMissing } from './desktop.mjs';
import { fingerSession } from './finger_session.mjs';
import { PageDriver, launch } from './page_driver.mjs';
import { panelOnScreen, panelScreens } from './panel_fit.mjs';
import { goPngs, hostilePngs, pngCases } from './pngs.mjs';
import { differentPixels, runReplay, tempDir } from './replay.mjs';
import { serve } from './serve.mjs';
import { readPng, scriptEvents, testTool } from './tool.mjs';
import { execFileSync } from 'node:child_process';

const [puppeteerDir, pagePath, replay] = process.argv.slice(2).map((p) => path.resolve(p));
const tool = testTool(replay);
const { default: puppeteer } = await import(pathToFileURL(path.join(puppeteerDir, 'lib/esm/puppeteer/puppeteer-core.js')));
const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.resolve(here, '../..');
const pageUrl = (args) => pathToFileURL(pagePath).href + '?' + ['test', ...args].map(encodeURIComponent).join('&');

let failures = 0, skipped = 0;
const check = (ok, what) => {
  if (!ok) {
    ++failures;
    console.log(`  FAILED: ${what}`);
  }
  return ok;
};
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// Plays `scriptFile` in a page of `browser` and in orvex-replay (with the
// files `placed`); compares every view, the beeps and the exit code.
async function playCase(browser, kind, scriptFile, { args = [], placed = {}, page, viewport, url, before } = {}) {
  const text = fs.readFileSync(scriptFile, 'utf8');
  const script = scriptEvents(tool, text);
  // The replay writes each view under a name of its own.
  let n = 0;
  const renamed = text.replace(/^(\s*view\s+).*$/gm, (_, head) => `${head}view-${n++}.png`);
  const replayed = runReplay(replay, renamed, args, placed);
  const driver = page || (await PageDriver.open(browser, url || pageUrl(args), kind, viewport));
  let views = 0;
  await driver.play(script, async (e, rgba) => {
    const shot = readPng(tool, path.join(replayed.dir, `view-${views++}.png`));
    const differ = differentPixels(rgba, shot);
    check(differ === 0, `${path.basename(scriptFile)} line ${e.line}, ${e.file}: ${differ} pixels differ`);
  }, before && ((e) => before(driver, e)));
  const state = await driver.state();
  check(same(state.beeps, replayed.beeps), `${path.basename(scriptFile)}: beeps ${state.beeps} against ${replayed.beeps}`);
  check(state.exit === replayed.exit, `${path.basename(scriptFile)}: exit ${state.exit} against ${replayed.exit}`);
  check(driver.errors.length === 0, `${path.basename(scriptFile)}: page errors ${driver.errors}`);
  return { driver, replayed, views };
}

// ORVEX_WEB_ONLY=REGEX runs only the tests whose names it matches.
const only = process.env.ORVEX_WEB_ONLY ? new RegExp(process.env.ORVEX_WEB_ONLY) : null;
async function timed(name, body) {
  if (only && !only.test(name)) return;
  const start = Date.now();
  const before = failures;
  try {
    await body();
  } catch (e) {
    check(false, `${e.message.split('\n')[0]}`);
    await PageDriver.closeLeftOver();
  }
  console.log(`${failures === before ? 'ok  ' : 'FAIL'} ${name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
}

// Waits for a download; one that never comes fails the test rather than
// hanging it.
async function arrival(file) {
  for (let tries = 0; !fs.existsSync(file); ++tries) {
    if (tries === 1500) throw new Error(`${path.basename(file)} was never downloaded`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Device pixels of the picture on screen that are neither the colour of the
// screen pixel under their centre nor within one device pixel of an edge
// between pixels of two colours: pixels blurred further than the last
// smooth step may blur them.
function blurred(shot, rgba) {
  const colour = (sx, sy) => {
    const p = 4 * (Math.min(199, Math.max(0, sy)) * 320 + Math.min(319, Math.max(0, sx)));
    return (rgba[p] << 16) | (rgba[p + 1] << 8) | rgba[p + 2];
  };
  // The screen pixels along one axis that a device pixel's centre lies on
  // or within one device pixel of.
  const near = (d, size, count) => {
    const centre = ((d + 0.5) * count) / size, edge = Math.round(centre);
    const own = Math.floor(centre);
    return Math.abs(d + 0.5 - (edge * size) / count) < 1 ? [edge - 1, edge] : [own];
  };
  let count = 0;
  for (let y = 0; y < shot.height; ++y)
    for (let x = 0; x < shot.width; ++x) {
      const i = 3 * (y * shot.width + x);
      const c = colour(Math.floor(((x + 0.5) * 320) / shot.width), Math.floor(((y + 0.5) * 200) / shot.height));
      // A step or two of a channel is rounding, not blur.
      if ([16, 8, 0].every((bit, k) => Math.abs(shot.rgb[i + k] - ((c >> bit) & 255)) <= 3)) continue;
      const rows = near(y, shot.height, 200);
      if (!near(x, shot.width, 320).some((sx) => rows.some((sy) => colour(sx, sy) !== c))) ++count;
    }
  return count;
}

// Six screens: the picture is the largest 4:3 box (at least `least` device
// pixels wide), the panel beside or below it, nothing to scroll.
const screens = [
  { width: 1920, height: 1080, deviceScaleFactor: 1, least: 1440 },
  { width: 1366, height: 768, deviceScaleFactor: 1, least: 1024 },
  { width: 800, height: 600, deviceScaleFactor: 1, least: 624 },
  { width: 768, height: 1024, deviceScaleFactor: 2, least: 1536, below: true, hasTouch: true, isMobile: true },
  { width: 390, height: 844, deviceScaleFactor: 3, least: 1164, below: true, hasTouch: true, isMobile: true },
  { width: 844, height: 390, deviceScaleFactor: 3, least: 1560, hasTouch: true, isMobile: true },
];

async function checkScreen(driver, viewport) {
  const ratio = viewport.deviceScaleFactor;
  const got = await driver.page.evaluate(() => {
    const rect = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
    const root = document.scrollingElement;
    return { picture: rect('screen'), stage: rect('stage'), side: rect('side'), scroll: [root.scrollWidth, root.scrollHeight] };
  });
  const name = `${viewport.width} x ${viewport.height}`;
  const w = Math.round(got.picture.width * ratio), h = Math.round(got.picture.height * ratio);
  const stageW = Math.round(got.stage.width * ratio), stageH = Math.round(got.stage.height * ratio);
  check(h === Math.floor((w * 3) / 4), `${name}: the picture is ${w} x ${h} device pixels, not 4:3`);
  check(w >= viewport.least, `${name}: the picture is ${w} wide, less than ${viewport.least}`);
  // Up to a few device pixels less, for a size of whole CSS pixels.
  check(w >= stageW - 8 || h >= stageH - 8, `${name}: the picture ${w} x ${h} leaves room in ${stageW} x ${stageH}`);
  check(got.scroll[0] <= viewport.width && got.scroll[1] <= viewport.height, `${name}: the page scrolls (${got.scroll})`);
  const below = got.side.top >= got.picture.bottom - 0.01;
  const beside = got.side.left >= got.picture.right - 0.01;
  check(below || beside, `${name}: the panel overlaps the picture`);
  if (viewport.below) check(below, `${name}: the panel is not below the picture`);
  check(got.side.right <= viewport.width + 0.01 && got.side.bottom <= viewport.height + 0.01, `${name}: the panel goes off the screen`);
  // The whole screen, cut to the picture here: a screenshot's own cut is
  // in whole CSS pixels.
  const screen = readPng(tool, Buffer.from(await driver.page.screenshot()));
  const x0 = Math.round(got.picture.x * ratio), y0 = Math.round(got.picture.y * ratio);
  const shot = { width: Math.min(w, screen.width - x0), height: Math.min(h, screen.height - y0) };
  shot.rgb = Buffer.alloc(3 * shot.width * shot.height);
  for (let y = 0; y < shot.height; ++y)
    screen.rgb.copy(shot.rgb, 3 * y * shot.width, 3 * ((y0 + y) * screen.width + x0), 3 * ((y0 + y) * screen.width + x0 + shot.width));
  const rgba = Buffer.from(await driver.page.evaluate(() => orvexPage.test.picture()), 'base64');
  check(shot.width === w && shot.height === h, `${name}: a screenshot of ${shot.width} x ${shot.height}`);
  const blur = blurred(shot, rgba);
  check(blur === 0, `${name}: ${blur} device pixels blurred beyond the pixels' edges`);
}

// Fast DRAW strokes on a 60 x 40 sprite, in the page on its live clock and
// in orvex under Xvfb at the same hand speed (screen pixels a frame of
// 1/60 s): the stroke is in as many pieces in the page as on the desktop.
const orvex = path.join(path.dirname(replay), 'orvex');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const strokes = [{ perFrame: 6 }, { perFrame: 14 }];
const stroke = { from: [15, 60], to: [225, 180], everyMs: 4 };
// The positions of a stroke at `perFrame`, one every `everyMs`.
function strokePoints(perFrame) {
  const [x0, y0] = stroke.from, [x1, y1] = stroke.to;
  const length = Math.hypot(x1 - x0, y1 - y0), step = (perFrame * stroke.everyMs * 60) / 1000;
  const points = [];
  for (let d = 0; d < length + step; d += step) {
    const t = Math.min(1, d / length);
    points.push([Math.round(x0 + t * (x1 - x0)), Math.round(y0 + t * (y1 - y0))]);
  }
  return points;
}
// The 8-connected pieces of colour in the sprite's preview (RGB, 320 x 200).
function pieces(rgb) {
  const lit = (x, y) => x >= 0 && y >= 0 && x < 60 && y < 40 && rgb.readUIntBE(3 * ((37 + y) * 320 + 250 + x), 3) !== 0;
  const seen = new Set();
  let count = 0;
  for (let y = 0; y < 40; ++y)
    for (let x = 0; x < 60; ++x) {
      if (!lit(x, y) || seen.has(y * 60 + x)) continue;
      ++count;
      const stack = [[x, y]];
      seen.add(y * 60 + x);
      while (stack.length) {
        const [cx, cy] = stack.pop();
        for (let dy = -1; dy <= 1; ++dy)
          for (let dx = -1; dx <= 1; ++dx)
            if (lit(cx + dx, cy + dy) && !seen.has((cy + dy) * 60 + cx + dx)) {
              seen.add((cy + dy) * 60 + cx + dx);
              stack.push([cx + dx, cy + dy]);
            }
      }
    }
  return count;
}
// GO, NEW at 60 x 40, a colour: clicks at 1-based screen positions.
const strokeSetUp = [[160, 175, 300], [299, 153, 700], [null, null, 600], [100, 23, 300], [20, 45, 300]];

async function desktopPieces(perFrame) {
  const session = await DesktopSession.open(orvex, tool, ['-s']);
  try {
    for (const [x, y, ms] of strokeSetUp) {
      session.run([...(x === null ? [] : [session.moveCommand(x - 1, y - 1), 'sleep', 0.15]), 'click', 1]);
      await sleep(ms);
    }
    const points = strokePoints(perFrame);
    session.run([session.moveCommand(...points[0]), 'sleep', 0.1, 'mousedown', 1,
      ...points.slice(1).map((p) => ['sleep', stroke.everyMs / 1000, session.moveCommand(...p)]), 'mouseup', 1]);
    await sleep(500);
    return pieces(session.picture());
  } finally {
    session.close();
  }
}

async function pagePieces(browser, kind, perFrame) {
  const driver = await PageDriver.open(browser, pathToFileURL(pagePath).href + '?-s', kind, { width: 1366, height: 768 });
  await driver.page.waitForFunction(() => orvexPage.test.frames() > 0);
  for (const [x, y, ms] of strokeSetUp) {
    if (x !== null) await driver.move(x, y);
    await driver.button(true, 'left');
    await driver.button(false, 'left');
    await sleep(ms);
  }
  const client = ([x, y]) => [driver.box.left + ((x + 0.5) * driver.box.width) / 320, driver.box.top + ((y + 0.5) * driver.box.height) / 200];
  const points = strokePoints(perFrame);
  await driver.page.mouse.move(...client(points[0]));
  await sleep(100);
  await driver.page.mouse.down();
  // Each position sent at its time, as a mouse sends it, not waiting for
  // the browser to take the one before: a browser takes motion once a frame.
  const start = Date.now(), sent = [];
  for (let i = 1; i < points.length; ++i) {
    const due = start + i * stroke.everyMs;
    if (Date.now() < due) await sleep(due - Date.now());
    sent.push(driver.page.mouse.move(...client(points[i])));
  }
  await Promise.all(sent);
  await driver.page.mouse.up();
  await driver.page.waitForFunction(() => orvexPage.queue.length === 0);
  await sleep(500);
  const rgba = Buffer.from(await driver.page.evaluate(() => orvexPage.test.picture()), 'base64');
  const rgb = Buffer.alloc(320 * 200 * 3);
  for (let i = 0; i < 64000; ++i) rgba.copy(rgb, 3 * i, 4 * i, 4 * i + 3);
  check(driver.errors.length === 0, `page errors ${driver.errors}`);
  await driver.page.close();
  return pieces(rgb);
}

async function strokeCases(browser, kind) {
  const missing = desktopMissing(orvex);
  for (const { perFrame } of strokes) {
    const name = `${kind}: a DRAW stroke at ${perFrame} screen pixels a frame is in as many pieces as on the desktop`;
    if (missing) {
      console.log(`skip ${name}: ${missing}`);
      ++skipped;
      // Named where test.sh gathers what it skipped, so that the run does
      // not say "all tests passed".
      if (process.env.ORVEX_TEST_SKIPS) fs.appendFileSync(process.env.ORVEX_TEST_SKIPS, `the test ${name} (web): ${missing}\n`);
      continue;
    }
    await timed(name, async () => {
      const desktop = await desktopPieces(perFrame);
      const page = await pagePieces(browser, kind, perFrame);
      console.log(`     pieces: desktop ${desktop}, page ${page}`);
      check(desktop >= 1 && page >= 1, 'both drew');
      check(page <= desktop, `the page's stroke is in ${page} pieces, the desktop's in ${desktop}`);
    });
  }
}

const scripts = (names) => names.map((n) => path.join(here, 'scripts', n + '.txt'));
const docs = [path.join(root, 'docs/title.txt'), path.join(root, 'docs/workspace.txt')];
const tools = scripts(['draw', 'line', 'rect', 'fill', 'circle', 'flip']);
const started = Date.now();

// ---- Chromium -------------------------------------------------------------
{
  const browser = await launch(puppeteer, 'chromium');
  for (const file of [...docs, ...tools]) {
    await timed(`chromium: ${path.relative(root, file)}`, async () => {
      const { driver } = await playCase(browser, 'chromium', file);
      await driver.page.close();
    });
  }
  // The pointer lands on the same pixels at any density and size.
  for (const viewport of [
    { width: 900, height: 520, deviceScaleFactor: 2 },
    { width: 700, height: 400, deviceScaleFactor: 1.5 },
    { width: 560, height: 330, deviceScaleFactor: 1.25 },
  ]) {
    await timed(`chromium: draw.txt at ${viewport.width} x ${viewport.height}, ${viewport.deviceScaleFactor} device pixels a pixel`, async () => {
      const { driver } = await playCase(browser, 'chromium', tools[0], { viewport });
      await driver.page.close();
    });
  }
  for (const viewport of screens) {
    await timed(`chromium: the workspace on a screen of ${viewport.width} x ${viewport.height}, ${viewport.deviceScaleFactor} device pixels a pixel`, async () => {
      const { driver } = await playCase(browser, 'chromium', docs[1], { viewport });
      await checkScreen(driver, viewport);
      await driver.page.close();
    });
  }
  await timed('chromium: the favicon is the ORVEX icon', async () => {
    const driver = await PageDriver.open(browser, pageUrl([]), 'chromium');
    const icons = await driver.page.evaluate(() =>
      [...document.querySelectorAll('link[rel=icon]')].map((l) => [l.sizes.value, l.href]));
    check(icons.length > 0, 'the page has a favicon');
    // docs/orvex.png is the icon sprite enlarged 4 times.
    const big = readPng(tool, path.join(root, 'docs/orvex.png'));
    for (const [sizes, href] of icons) {
      const icon = readPng(tool, Buffer.from(await (await fetch(href)).arrayBuffer()));
      const k = big.width / icon.width;
      let wrong = icon.width === Number(sizes.split('x')[0]) && Number.isInteger(k) ? 0 : -1;
      for (let y = 0; y < icon.height && wrong >= 0; ++y)
        for (let x = 0; x < icon.width; ++x) {
          const a = 3 * (y * icon.width + x), b = 3 * (y * k * big.width + x * k);
          if (!icon.rgb.subarray(a, a + 3).equals(big.rgb.subarray(b, b + 3))) ++wrong;
        }
      check(wrong === 0, `the ${sizes} favicon is docs/orvex.png's sprite (${wrong})`);
    }
    await driver.page.close();
  });
  await timed('chromium: a browser that cannot inflate the wasm is told that ORVEX cannot start in it', async () => {
    const page = await browser.newPage();
    try {
      await page.evaluateOnNewDocument(() => {
        delete window.DecompressionStream;
      });
      await page.goto(pathToFileURL(pagePath).href);
      await page.waitForFunction(() => document.getElementById('note').textContent !== '', { timeout: 10000 });
      // Long enough for the folder's lock to have come, and gone.
      await sleep(500);
      const note = await page.$eval('#note', (e) => e.textContent);
      check(note.startsWith('ORVEX cannot start in this browser: it lacks DecompressionStream'), `the note ${JSON.stringify(note)}`);
      const held = await page.evaluate(async () => (await navigator.locks.query()).held.length);
      check(held === 0, `the page holds ${held} locks`);
    } finally {
      await page.close();
    }
  });
  await strokeCases(browser, 'chromium');
  // By finger alone, on a phone upright and across and on a tablet, the
  // pointer as a touchpad's; on the tablet also under the finger.
  for (const [viewport, touchpad] of [
    [{ width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true }, true],
    [{ width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true, isMobile: true }, true],
    [{ width: 820, height: 1180, deviceScaleFactor: 2, hasTouch: true, isMobile: true }, true],
    [{ width: 820, height: 1180, deviceScaleFactor: 2, hasTouch: true, isMobile: true }, false],
  ]) {
    const how = touchpad ? 'a touchpad pointer' : 'the pointer under the finger';
    await timed(`chromium: a whole session by finger on a screen of ${viewport.width} x ${viewport.height}, ${how}, as orvex-replay clicks`, async () => {
      const context = await browser.createBrowserContext();
      try {
        await fingerSession({ browser: context, url: pathToFileURL(pagePath).href + '?-s', replay, tool, check }, viewport, touchpad);
      } finally {
        await context.close();
      }
    });
  }
  await timed('chromium: the panel on 18 screens from 320 x 480 to 3840 x 2160: every control on the screen, large enough for fingers', async () => {
    // Three sprites and a file that is none, for a note.
    const files = [['a.TPS', 2], ['b.TPS', 3], ['c.TPS', 4]].map(([name, n]) => [name, Buffer.from([n, 0, n, 0, ...Array(n * n).fill(n)])]);
    files.push(['bad.tps', Buffer.from([61, 0, 1, 0])]);
    for (const viewport of panelScreens) {
      const least = await panelOnScreen(browser, pathToFileURL(pagePath).href, viewport, (driver) => upload(driver, files), check);
      console.log(`     ${viewport.width} x ${viewport.height}${viewport.hasTouch ? ' (touch)' : ''}: the smallest control ${least.toFixed(1)} CSS px`);
    }
  });
  await timed('chromium: on the live clock, GO opens the workspace as orvex-replay shows it', async () => {
    const replayed = runReplay(replay, 'wait 20\nclick 160 175\nwait 1000\nview live.png\n');
    const shot = readPng(tool, path.join(replayed.dir, 'live.png'));
    const driver = await PageDriver.open(browser, pathToFileURL(pagePath).href, 'chromium');
    await driver.page.waitForFunction(() => orvexPage.test.frames() > 0);
    await driver.move(160, 175);
    await driver.button(true, 'left');
    await driver.button(false, 'left');
    let differ = -1;
    for (let tries = 0; tries < 300 && differ !== 0; ++tries) {
      if (tries) await new Promise((resolve) => setTimeout(resolve, 100));
      differ = differentPixels(Buffer.from(await driver.page.evaluate(() => orvexPage.test.picture()), 'base64'), shot);
    }
    check(differ === 0, `the workspace: ${differ} pixels differ`);
    check(driver.errors.length === 0, `page errors ${driver.errors}`);
    await driver.page.close();
  });
  await timed('chromium: a second tab waits for the first, so that neither undoes the other\'s saves', async () => {
    const first = await PageDriver.open(browser, pathToFileURL(pagePath).href, 'chromium');
    await first.page.waitForFunction(() => orvexPage.test.frames() > 0);
    const second = await PageDriver.open(browser, pathToFileURL(pagePath).href, 'chromium');
    await second.page.waitForFunction(() => document.getElementById('note').textContent !== '');
    check((await second.page.evaluate(() => orvexPage.test.frames())) === 0, 'the second tab has not started');
    await first.page.close();
    await second.page.waitForFunction(() => orvexPage.test.frames() > 0);
    check((await second.page.evaluate(() => document.getElementById('note').textContent)) === '', 'its note is gone');
    await second.page.close();
  });
  await timed('chromium: a drag released outside the canvas still ends', async () => {
    const { driver } = await playCase(browser, 'chromium', docs[0]);
    const box = driver.box;
    const before = await driver.inputs();
    await driver.page.mouse.down();
    await driver.page.mouse.move(box.left + box.width + 60, box.top + box.height / 2);
    await driver.page.mouse.up();
    await driver.delivered(before, 3);
    check((await driver.page.evaluate(() => orvexPage.test.buttons())) === 0, 'the button is up again');
    await driver.page.close();
  });
  await timed('chromium: SAVE and LOAD, the prompt\'s keys, silent with -s', async () => {
    const { driver, replayed } = await playCase(browser, 'chromium', scripts(['files'])[0], { args: ['-s'] });
    check(same((await driver.state()).files, ['web1.TPS']), 'the folder holds web1.TPS');
    check((await driver.file('web1.TPS')).equals(fs.readFileSync(path.join(replayed.dir, 'web1.TPS'))),
      'web1.TPS is byte for byte what orvex-replay saved');
    await driver.page.close();
  });
  await timed('chromium: the prompt takes its own keys whatever has the focus, the browser keeps the others', async () => {
    // Which keys the page cancels, at the prompt and after it.
    const keys = [
      ['Control', 'KeyL'], ['Alt', 'KeyD'], ['F6'], ['Tab'], ['Control', 'KeyF'], ['Control', 'KeyA'], ['KeyA'],
      ['Backspace'], ['Escape'], ['Enter'],
    ];
    const prompt = [false, false, false, false, true, true, true, true, true, true];
    const cancelled = async (driver) => {
      const got = [];
      for (const combo of keys) {
        // The keys the prompt takes act on it: they are pressed over a
        // list that has the focus and the line is cleared after each.
        await driver.page.focus('#files');
        await driver.page.evaluate(() => {
          window.seen = null;
          const last = (e) => {
            if (['Control', 'Alt', 'Shift'].includes(e.key)) return;
            window.seen = e.defaultPrevented;
            window.removeEventListener('keydown', last);
          };
          window.addEventListener('keydown', last);
        });
        for (const k of combo) await driver.page.keyboard.down(k);
        for (const k of [...combo].reverse()) await driver.page.keyboard.up(k);
        got.push(await driver.page.evaluate(() => window.seen));
      }
      return got;
    };
    let atPrompt = null;
    const { driver, replayed } = await playCase(browser, 'chromium', scripts(['prompt-focus'])[0], {
      before: async (d, e) => {
        if (e.kind !== 'text' || e.text !== 'C') return;
        // Only Escape and the like, never Enter: the prompt must stay up.
        const enter = keys.findIndex((k) => k[0] === 'Enter');
        const saved = keys.splice(enter, 1);
        atPrompt = await cancelled(d);
        keys.splice(enter, 0, ...saved);
        await d.page.keyboard.press('Escape');
        await d.page.click('#files');
      },
    });
    check(same(atPrompt, prompt.filter((_, i) => keys[i][0] !== 'Enter')), `cancelled at the prompt: ${atPrompt}`);
    const after = await cancelled(driver);
    check(same(after, keys.map(() => false)), `cancelled outside the prompt: ${after}`);
    check((await driver.file('CAR.TPS')).equals(fs.readFileSync(path.join(replayed.dir, 'CAR.TPS'))), 'CAR.TPS is what orvex-replay saved');
    // Tab leaves the picture and Shift+Tab comes back to it.
    await driver.page.focus('#screen');
    await driver.page.keyboard.press('Tab');
    check(await driver.page.evaluate(() => document.activeElement.id !== 'screen'), 'Tab moves the focus out of the picture');
    await driver.page.keyboard.down('Shift');
    await driver.page.keyboard.press('Tab');
    await driver.page.keyboard.up('Shift');
    check(await driver.page.evaluate(() => document.activeElement.id === 'screen'), 'Shift+Tab brings it back');
    await driver.page.close();
  });
  await timed('chromium: in full screen Escape reaches the prompt and full screen stays', async () => {
    let full = false;
    const { driver } = await playCase(browser, 'chromium', scripts(['files'])[0], {
      args: ['-s'],
      before: async (d, e) => {
        if (full || e.kind !== 'key' || e.name !== 'esc') return;
        full = true;
        await d.page.click('#full');
        await d.page.waitForFunction(() => document.fullscreenElement !== null);
        d.box = await d.page.evaluate(() => document.getElementById('screen').getBoundingClientRect().toJSON());
        d.last = null;
      },
    });
    check(full, 'the page went full screen');
    check(await driver.page.evaluate(() => document.fullscreenElement !== null), 'still in full screen after Escape');
    check(await driver.page.evaluate(() => document.getElementById('fullnote').hidden), 'no note: the browser lets the page have Escape');
    await driver.page.close();
  });
  await timed('chromium: Record downloads the session as a script that orvex-replay replays to the same file and picture', async () => {
    const { driver } = await playCase(browser, 'chromium', scripts(['keep-save'])[0]);
    const downloads = tempDir('downloads');
    const cdp = await driver.page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    const last = Buffer.from(await driver.page.evaluate(() => orvexPage.test.view()), 'base64');
    await driver.page.click('#record');
    const recorded = path.join(downloads, 'orvex-session.txt');
    await arrival(recorded);
    const script = fs.readFileSync(recorded, 'utf8');
    check(/^# ORVEX .* session, recorded /.test(script) && /\nclock 00:00:00\.000\n/.test(script), `the script's first lines: ${script.slice(0, 120)}`);
    const replayed = runReplay(replay, script + 'wait 1500\nview last.png\n');
    check(replayed.status === 124, `the recording replays to its end: status ${replayed.status}`);
    check((await driver.file('KEEP.TPS')).equals(fs.readFileSync(path.join(replayed.dir, 'KEEP.TPS'))),
      'KEEP.TPS of the replayed recording is byte for byte the page\'s');
    const differ = differentPixels(last, readPng(tool, path.join(replayed.dir, 'last.png')));
    check(differ === 0, `the replayed recording's last picture: ${differ} pixels differ`);
    await driver.page.close();
  });
  await timed('chromium: Ctrl-Break at the prompt ends the program', async () => {
    const { driver } = await playCase(browser, 'chromium', scripts(['break'])[0]);
    await driver.page.close();
  });
  await timed('chromium: the leave-page question only while the sprite is unsaved', async () => {
    // Drawn and not saved: the question comes, and staying keeps the page.
    const drawn = await playCase(browser, 'chromium', tools[0]);
    check((await drawn.driver.state()).changed, 'the page knows the sprite is unsaved');
    await drawn.driver.page.close({ runBeforeUnload: true });
    await new Promise((resolve) => setTimeout(resolve, 300));
    check(same(drawn.driver.dialogs, ['beforeunload']), `asked before leaving: ${drawn.driver.dialogs}`);
    check(!drawn.driver.page.isClosed(), 'the page stays when the user stays');
    await drawn.driver.page.close();
    // Saved: no question.
    const saved = await playCase(browser, 'chromium', scripts(['keep-save'])[0]);
    check(!(await saved.driver.state()).changed, 'a saved sprite is no unsaved one');
    const closed = new Promise((resolve) => saved.driver.page.once('close', resolve));
    await saved.driver.page.close({ runBeforeUnload: true });
    await closed;
    check(saved.driver.dialogs.length === 0, `no question after the save: ${saved.driver.dialogs}`);
  });
  await browser.close();
}

// ---- files across browser restarts, Upload and Download --------------------
await timed('chromium: a saved sprite survives a restart of the browser, a fresh profile lacks it', async () => {
  const profile = tempDir('profile');
  let browser = await launch(puppeteer, 'chromium', profile);
  const saved = await playCase(browser, 'chromium', scripts(['keep-save'])[0]);
  const keep = fs.readFileSync(path.join(saved.replayed.dir, 'KEEP.TPS'));
  await browser.close();

  const load = scripts(['keep-load'])[0];
  browser = await launch(puppeteer, 'chromium', profile);
  const again = await playCase(browser, 'chromium', load, { placed: { 'KEEP.TPS': keep } });
  check(same((await again.driver.state()).files, ['KEEP.TPS']), 'the restarted browser has KEEP.TPS');
  check((await again.driver.file('KEEP.TPS')).equals(keep), 'KEEP.TPS is byte for byte what orvex-replay saved');

  // Download: the file on disk is the file of the folder.
  const downloads = tempDir('downloads');
  const cdp = await again.driver.page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await again.driver.page.select('#files', 'KEEP.TPS');
  await again.driver.page.click('#download');
  const downloaded = path.join(downloads, 'KEEP.TPS');
  await arrival(downloaded);
  check(fs.readFileSync(downloaded).equals(keep), 'the download is byte for byte the saved sprite');
  // Export PNG: the sprite's pixels in the screen's colours.
  await again.driver.page.click('#png');
  const exported = path.join(downloads, 'KEEP.png');
  await arrival(exported);
  const png = readPng(tool, exported), screen = readPng(tool, path.join(saved.replayed.dir, 'view-0.png'));
  const w = keep.readUInt16LE(0), h = keep.readUInt16LE(2);
  let wrong = png.width === w && png.height === h ? 0 : -1;
  for (let y = 0; y < h && wrong >= 0; ++y)
    for (let x = 0; x < w; ++x) {
      const at = 3 * (y * w + x), on = 3 * ((37 + y) * 320 + 250 + x);
      if (!png.rgb.subarray(at, at + 3).equals(screen.rgb.subarray(on, on + 3))) ++wrong;
    }
  check(wrong === 0, `the exported PNG is the sprite of the preview (${wrong})`);
  await browser.close();

  browser = await launch(puppeteer, 'chromium');
  const fresh = await playCase(browser, 'chromium', load);
  check(same((await fresh.driver.state()).files, []), 'a fresh profile has no sprites');
  const found = readPng(tool, path.join(again.replayed.dir, 'view-0.png'));
  const missing = readPng(tool, path.join(fresh.replayed.dir, 'view-0.png'));
  check(!found.rgb.equals(missing.rgb), 'loading KEEP and missing it look different');
  await browser.close();
});

await timed('chromium: Upload puts a sprite from the disk in the folder byte for byte', async () => {
  const browser = await launch(puppeteer, 'chromium');
  const source = runReplay(replay, fs.readFileSync(scripts(['keep-save'])[0], 'utf8'));
  const bytes = fs.readFileSync(path.join(source.dir, 'KEEP.TPS'));
  const upload = path.join(tempDir('upload'), 'UP.tps');
  fs.writeFileSync(upload, bytes);
  const driver = await PageDriver.open(browser, pageUrl([]), 'chromium');
  const [chooser] = await Promise.all([driver.page.waitForFileChooser(), driver.page.click('#upload')]);
  await chooser.accept([upload]);
  await driver.page.waitForFunction(() => orvexPage.test.files().includes('UP.TPS'), { timeout: 30000 });
  check((await driver.file('UP.TPS')).equals(bytes), 'UP.TPS is byte for byte the uploaded file');
  // Keys typed after a click on the canvas are the program's, even where
  // the list had the focus.
  await driver.page.focus('#files');
  await playCase(browser, 'chromium', scripts(['upload-load'])[0], { placed: { 'UP.TPS': bytes }, page: driver });
  await browser.close();
});

// ---- the folder's storage and names --------------------------------------
// Files to upload: {name: bytes} in a folder of their own each, as a user
// picks them from several folders of the disk.
function uploadable(files) {
  return files.map(([name, bytes]) => {
    const file = path.join(tempDir('upload'), name);
    fs.writeFileSync(file, bytes);
    return file;
  });
}
async function upload(driver, files) {
  const before = await driver.page.evaluate(() => orvexPage.test.actions());
  // Firefox's driver knows no file chooser; the picker is given the files.
  if (driver.kind === 'firefox') await (await driver.page.$('#picker')).uploadFile(...uploadable(files));
  else {
    const [chooser] = await Promise.all([driver.page.waitForFileChooser(), driver.page.click('#upload')]);
    await chooser.accept(uploadable(files));
  }
  await driver.page.waitForFunction((n) => orvexPage.test.actions() > n, { timeout: 30000 }, before);
  return driver.page.evaluate(() => orvexPage.test.note());
}
// The folder as a page that opens now finds it.
async function reopened(browser, url) {
  const driver = await PageDriver.open(browser, url, 'chromium');
  await driver.page.waitForFunction(() => orvexPage.test.started(), { timeout: 30000 });
  const files = {};
  for (const name of (await driver.state()).files) files[name] = (await driver.file(name)).toString('hex');
  await driver.page.close();
  return files;
}
const hexFiles = (files) => Object.fromEntries(Object.entries(files).map(([n, b]) => [n, b.toString('hex')]));
const sprite = (w, h, colour) => Buffer.concat([Buffer.from([w, 0, h, 0]), Buffer.alloc(w * h, colour)]);

await timed('chromium: with the browser\'s storage full, SAVE and Upload fail as on a full disk and say so', async () => {
  const server = await serve(path.dirname(pagePath));
  const browser = await launch(puppeteer, 'chromium');
  try {
    const url = server.origin + '/' + path.basename(pagePath) + '?test';
    // The quota holds while the session that set it lives.
    const keeper = await browser.newPage();
    const cdp = await keeper.createCDPSession();
    const quota = (quotaSize) => cdp.send('Storage.overrideQuotaForOrigin', { origin: server.origin, quotaSize });
    await quota(1);
    // SAVE: the write error and the question as where the file cannot be
    // written; the sprite still unsaved, and the page says why.
    const failed = await playCase(browser, 'chromium', scripts(['keep-fail'])[0], { url, placed: { 'KEEP.TPS': null } });
    const state = await failed.driver.state();
    check(state.changed, 'the sprite still counts as changed');
    check(same(state.files, []), `the folder lists nothing: ${state.files}`);
    const note = await failed.driver.page.evaluate(() => orvexPage.test.note());
    check(/The sprite is not saved/.test(note) && /storage .* is full/.test(note), `the note says why: ${note}`);
    // Upload: full, then with room; the list is what a reload finds.
    const up = sprite(3, 2, 9), other = sprite(2, 2, 40);
    for (const { quotaSize, expect, said } of [
      { quotaSize: 1, expect: {}, said: /^Not kept: UP\.tps, UP2\.TPS\. The browser's storage .* is full/ },
      { quotaSize: 1e9, expect: { 'UP.TPS': up, 'UP2.TPS': other }, said: /^$/ },
    ]) {
      await quota(quotaSize);
      const uploaded = await upload(failed.driver, [['UP.tps', up], ['UP2.TPS', other]]);
      check(said.test(uploaded), `quota ${quotaSize}: the note ${JSON.stringify(uploaded)}`);
      const listed = await failed.driver.page.evaluate(() => [...document.querySelectorAll('#files option')].map((o) => o.value));
      check(same(listed, Object.keys(expect)), `quota ${quotaSize}: the list shows ${listed}`);
      await failed.driver.page.close();
      const found = await reopened(browser, url);
      check(same(found, hexFiles(expect)), `quota ${quotaSize}: a new page finds ${Object.keys(found)}`);
      failed.driver.page = (await PageDriver.open(browser, url, 'chromium')).page;
    }
    // Deleting makes room even in a full storage.
    const driver = await PageDriver.open(browser, url, 'chromium');
    await failed.driver.page.close();
    await driver.page.waitForFunction(() => orvexPage.test.started(), { timeout: 30000 });
    await quota(1);
    await driver.page.select('#files', 'UP2.TPS');
    driver.answers = [true];
    const done = await driver.page.evaluate(() => orvexPage.test.actions());
    await driver.page.click('#delete');
    await driver.page.waitForFunction((n) => orvexPage.test.actions() > n, { timeout: 30000 }, done);
    await driver.page.close();
    check(same(await reopened(browser, url), hexFiles({ 'UP.TPS': up })), 'UP2.TPS is deleted from the full storage');
  } finally {
    await browser.close();
    await server.close();
  }
});

await timed('chromium: the first upload asks the browser to keep its storage, and a refusal is a note', async () => {
  const browser = await launch(puppeteer, 'chromium');
  for (const granted of [false, true]) {
    // A folder of its own, in storage of its own.
    const context = await browser.createBrowserContext();
    const driver = await PageDriver.open(context, pageUrl([]), 'chromium');
    await driver.page.evaluate((answer) => {
      window.asked = 0;
      navigator.storage.persisted = async () => false;
      navigator.storage.persist = async () => {
        ++window.asked;
        return answer;
      };
    }, granted);
    await upload(driver, [['one.TPS', sprite(2, 2, 1)]]);
    await upload(driver, [['two.TPS', sprite(2, 2, 2)]]);
    const asked = await driver.page.evaluate(() => window.asked);
    const said = await driver.page.$eval('#storage', (e) => e.textContent);
    check(asked === 1, `${granted ? 'granted' : 'refused'}: asked ${asked} times`);
    check(granted ? said === '' : said === 'The browser may clear the sprites here when it runs short of room: Download the ones to keep.',
      `${granted ? 'granted' : 'refused'}: the note ${JSON.stringify(said)}`);
    check((await driver.page.evaluate(() => orvexPage.test.note())) === '', 'the upload\'s own note is as it was');
    await context.close();
  }
  await browser.close();
});

await timed('chromium: Upload replaces no sprite of the folder, and each note is of the latest action', async () => {
  const browser = await launch(puppeteer, 'chromium');
  const a = sprite(4, 4, 1), b = sprite(5, 3, 2), c = sprite(1, 1, 3);
  const driver = await PageDriver.open(browser, pageUrl([]), 'chromium');
  for (const { files, folder, said } of [
    // The same name twice in one upload, from two folders of the disk.
    { files: [['good.TPS', a], ['good.tps', b]], folder: { 'good.TPS': a, 'good2.TPS': b },
      said: /^good\.tps is kept as good2\.TPS, beside the good\.TPS that was there\.$/ },
    // A name the folder has: a copy of what it holds, and another sprite.
    { files: [['good.tps', a]], folder: { 'good.TPS': a, 'good2.TPS': b }, said: /^good\.TPS is in the folder already\.$/ },
    { files: [['GOOD2.tps', c], ['good2.tps', c]], folder: { 'GOOD2.TPS': c, 'good.TPS': a, 'good2.TPS': b, 'good3.TPS': c },
      said: /^good2\.tps is kept as good3\.TPS, beside the good2\.TPS that was there\.$/ },
    // Nine letters, the most LOAD takes: the new name keeps to nine.
    { files: [['sprite123.tps', a], ['sprite123.tps', b]], folder: { 'GOOD2.TPS': c, 'good.TPS': a, 'good2.TPS': b, 'good3.TPS': c, 'sprite123.TPS': a, 'sprite124.TPS': b },
      said: /^sprite123\.tps is kept as sprite124\.TPS/ },
    // What LOAD would refuse.
    { files: [['bad.tps', Buffer.from([61, 0, 10, 0, 1, 2])], ['tiny.TPS', Buffer.from([1, 0, 1])]],
      folder: { 'GOOD2.TPS': c, 'good.TPS': a, 'good2.TPS': b, 'good3.TPS': c, 'sprite123.TPS': a, 'sprite124.TPS': b },
      said: /^bad\.tps is no sprite file: .*\ntiny\.TPS is no sprite file: /},
    { files: [['.tps', a], [' .. .TPS', a]], folder: { 'GOOD2.TPS': c, 'good.TPS': a, 'good2.TPS': b, 'good3.TPS': c, 'sprite123.TPS': a, 'sprite124.TPS': b },
      said: /^\.tps is no name for a sprite file\.\n \.\. \.TPS is no name for a sprite file\.$/ },
  ]) {
    const what = files.map(([n]) => n).join(', ');
    const note = await upload(driver, files);
    check(said.test(note), `${what}: the note ${JSON.stringify(note)}`);
    const held = {};
    for (const name of (await driver.state()).files) held[name] = await driver.file(name);
    check(same(hexFiles(held), hexFiles(folder)), `${what}: the folder holds ${Object.keys(held)}`);
  }
  // A file a save left half written (a tab closed in the middle of it) is
  // gone when the folder is next opened.
  await driver.page.evaluate(() => FS.writeFile('/orvex/.orvex~0123456789abcdef-42-0', new Uint8Array(3)));
  await upload(driver, [['more.tps', c]]);
  await driver.page.close();
  const next = await PageDriver.open(browser, pageUrl([]), 'chromium');
  await next.page.waitForFunction(() => orvexPage.test.started(), { timeout: 30000 });
  const left = await next.page.evaluate(() => FS.readdir('/orvex').filter((n) => n.includes('~')));
  check(same(left, []), `no half-written file is left: ${left}`);
  await next.page.close();
  await browser.close();
});

await timed('chromium: the list renames and deletes after a question, marks the open sprite, and EXIT frees the folder', async () => {
  const browser = await launch(puppeteer, 'chromium');
  const a = sprite(2, 2, 1), b = sprite(3, 3, 2), c = sprite(4, 4, 3);
  const driver = await PageDriver.open(browser, pageUrl([]), 'chromium');
  await upload(driver, [['a.TPS', a], ['b.TPS', b], ['c.TPS', c]]);
  const listed = () => driver.page.evaluate(() => [...document.querySelectorAll('#files option')].map((o) => o.textContent));
  for (const { button, chosen, answers, folder, said } of [
    { button: 'delete', chosen: 'a.TPS', answers: [false], folder: { 'a.TPS': a, 'b.TPS': b, 'c.TPS': c }, said: '' },
    { button: 'delete', chosen: 'a.TPS', answers: [true], folder: { 'b.TPS': b, 'c.TPS': c }, said: 'a.TPS is deleted.' },
    { button: 'rename', chosen: 'b.TPS', answers: [false], folder: { 'b.TPS': b, 'c.TPS': c }, said: '' },
    // A name the folder has: replaced only after a yes.
    { button: 'rename', chosen: 'b.TPS', answers: ['c', false], folder: { 'b.TPS': b, 'c.TPS': c }, said: '' },
    { button: 'rename', chosen: 'b.TPS', answers: ['d.tps'], folder: { 'c.TPS': c, 'd.TPS': b }, said: 'b.TPS is now d.TPS.' },
    { button: 'rename', chosen: 'd.TPS', answers: ['c', true], folder: { 'c.TPS': b }, said: 'd.TPS is now c.TPS.' },
    { button: 'rename', chosen: 'c.TPS', answers: [' . '], folder: { 'c.TPS': b }, said: ' .  is no name for a sprite file.' },
    { button: 'rename', chosen: 'c.TPS', answers: ['longername'], folder: { 'longername.TPS': b },
      said: 'c.TPS is now longername.TPS. Only names of up to 9 characters can be typed at LOAD.' },
  ]) {
    const what = `${button} ${chosen} answered ${JSON.stringify(answers)}`;
    await driver.page.select('#files', chosen);
    driver.answers = [...answers];
    const asked = driver.dialogs.length;
    const done = await driver.page.evaluate(() => orvexPage.test.actions());
    await driver.page.click('#' + button);
    await driver.page.waitForFunction((n) => orvexPage.test.actions() > n, { timeout: 30000 }, done);
    check(driver.dialogs.length - asked === answers.length, `${what}: ${driver.dialogs.length - asked} questions`);
    const note = await driver.page.evaluate(() => orvexPage.test.note());
    check(note === said, `${what}: the note ${JSON.stringify(note)}`);
    const held = {};
    for (const name of (await driver.state()).files) held[name] = await driver.file(name);
    check(same(hexFiles(held), hexFiles(folder)), `${what}: the folder holds ${Object.keys(held)}`);
  }
  await driver.page.close();
  check(same(await reopened(browser, pageUrl([])), hexFiles({ 'longername.TPS': b })), 'a new page finds the folder as it was left');
  // The sprite saved as KEEP is the open one.
  const saved = await playCase(browser, 'chromium', scripts(['keep-save'])[0]);
  check(same(await saved.driver.page.evaluate(() => [...document.querySelectorAll('#files option')].map((o) => o.textContent)),
    ['KEEP.TPS  \u25c2 open', 'longername.TPS']), 'KEEP.TPS is marked open');
  // Renamed, the open sprite keeps its name in the editor, and the note says so.
  await saved.driver.page.select('#files', 'KEEP.TPS');
  saved.driver.answers = ['KEPT'];
  const acted = await saved.driver.page.evaluate(() => orvexPage.test.actions());
  await saved.driver.page.click('#rename');
  await saved.driver.page.waitForFunction((n) => orvexPage.test.actions() > n, { timeout: 30000 }, acted);
  const renamed = await saved.driver.page.evaluate(() => orvexPage.test.note());
  check(renamed === 'KEEP.TPS is now KEPT.TPS. The editor still calls its sprite KEEP: SAVE writes that name unless another is typed.',
    `renaming the open sprite: the note ${JSON.stringify(renamed)}`);
  // A second tab starts once the first has ended with EXIT, the first still
  // open; the first no longer shows the folder.
  const second = await PageDriver.open(browser, pageUrl([]), 'chromium');
  await second.page.waitForFunction(() => document.getElementById('note').textContent !== '');
  const now = await saved.driver.page.evaluate(() => orvexPage.step.now);
  await saved.driver.play(scriptEvents(tool, `wait ${now + 10}\nclick 262 140\nwait 1000\n`), async () => {});
  await second.page.waitForFunction(() => orvexPage.test.started(), { timeout: 30000 });
  check(same((await second.state()).files, ['KEPT.TPS', 'longername.TPS']), 'the second tab has the folder');
  check(same(await saved.driver.page.evaluate(() => orvexPage.test.files()), []), 'the ended tab lists nothing');
  await saved.driver.page.close();
  await second.page.close();
  await browser.close();
});

await timed('chromium: Open folder makes a folder of the disk the program\'s: LOAD and SAVE read and write its files', async () => {
  // The browser's own file system, which stands in for the disk here,
  // needs a page of an http origin.
  const server = await serve(path.dirname(pagePath));
  const url = server.origin + '/' + path.basename(pagePath) + '?test';
  const browser = await launch(puppeteer, 'chromium');
  try {
    const up = Buffer.concat([sprite(5, 4, 0).subarray(0, 4), Buffer.from([...Array(20).keys()].map((i) => 20 + i)), Buffer.alloc(14)]);
    const driver = await PageDriver.open(browser, url, 'chromium');
    // The picker answers with a folder of the browser's own file system,
    // which the page reaches as it reaches one of the disk.
    const inFolder = (body, ...args) => driver.page.evaluate(async (code, ...rest) => {
      const dir = await (await navigator.storage.getDirectory()).getDirectoryHandle('disk', { create: true });
      return new Function('dir', 'args', 'return (async () => {' + code + '})()')(dir, rest);
    }, body, ...args);
    const put = (name, bytes) => inFolder(`const w = await (await dir.getFileHandle(args[0], { create: true })).createWritable();
      await w.write(Uint8Array.from(atob(args[1]), (c) => c.charCodeAt(0))); await w.close();`, name, bytes.toString('base64'));
    const onDisk = async () => {
      const files = await inFolder(`const out = {};
        for await (const [name, file] of dir.entries())
          out[name] = btoa(String.fromCharCode(...new Uint8Array(await (await file.getFile()).arrayBuffer())));
        return out;`);
      return Object.fromEntries(Object.entries(files).sort().map(([n, b]) => [n, Buffer.from(b, 'base64').toString('hex')]));
    };
    await put('UP.TPS', up);
    await driver.page.evaluate(() => {
      window.showDirectoryPicker = async () => (await navigator.storage.getDirectory()).getDirectoryHandle('disk');
    });
    check(await driver.page.$eval('#open', (e) => !e.hidden), 'Chromium offers Open folder');
    const done = await driver.page.evaluate(() => orvexPage.test.actions());
    await driver.page.click('#open');
    await driver.page.waitForFunction((n) => orvexPage.test.actions() > n, { timeout: 30000 }, done);
    check((await driver.page.$eval('#where', (e) => e.textContent)) === 'Sprites in disk', 'the list names the folder');
    const { replayed } = await playCase(browser, 'chromium', scripts(['disk'])[0], { placed: { 'UP.TPS': up }, page: driver });
    const keep = fs.readFileSync(path.join(replayed.dir, 'KEEP.TPS'));
    check(same(await onDisk(), hexFiles({ 'KEEP.TPS': keep, 'UP.TPS': up })), 'the folder holds UP.TPS and the saved KEEP.TPS');
    // What another program changes in the folder is there when the page is
    // shown again.
    await put('OTHER.TPS', up);
    await inFolder("await dir.removeEntry('UP.TPS');");
    await driver.page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await driver.page.waitForFunction(() => orvexPage.test.files().join() === 'KEEP.TPS,OTHER.TPS', { timeout: 30000 });
    await driver.page.close();
    check(same(await reopened(browser, url), {}), 'the browser\'s storage has none of it');
  } finally {
    await browser.close();
    await server.close();
  }
});

// The app's manifest and page carry an id, a maskable icon whose sprite
// lies within the circle every mask keeps (the middle 80 %), screenshots
// of the sizes they say, the theme's colour and a touch icon.
async function checkAppIcons(page, dir, manifest) {
  const opaque = (png) => !png.transparency || png.transparency.every((a) => a === 255);
  check(manifest.id === './', `the manifest's id: ${manifest.id}`);
  const maskable = manifest.icons.find((i) => i.purpose === 'maskable');
  if (check(maskable, 'the manifest names a maskable icon')) {
    const icon = readPng(tool, path.join(dir, maskable.src));
    let outside = 0;
    for (let y = 0; y < icon.height; ++y)
      for (let x = 0; x < icon.width; ++x)
        if (icon.indices[y * icon.width + x] && Math.hypot(x + 0.5 - icon.width / 2, y + 0.5 - icon.height / 2) > 0.4 * icon.width) ++outside;
    check(maskable.sizes === `${icon.width}x${icon.height}` && opaque(icon), `the maskable icon is ${icon.width} x ${icon.height}, opaque`);
    check(outside === 0, `${outside} pixels of the maskable icon's sprite lie outside its safe circle`);
  }
  const forms = (manifest.screenshots || []).map((shot) => {
    const png = readPng(tool, path.join(dir, shot.src));
    check(shot.sizes === `${png.width}x${png.height}`, `the screenshot ${shot.src} is ${png.width} x ${png.height}, not ${shot.sizes}`);
    return shot.form_factor;
  });
  check(same(forms.sort(), ['narrow', 'wide']), `the screenshots: ${forms}`);
  const head = await page.evaluate(() => ({
    theme: document.querySelector('meta[name="theme-color"]')?.content,
    touch: document.querySelector('link[rel="apple-touch-icon"]')?.href,
  }));
  check(head.theme === manifest.theme_color, `the page's theme colour: ${head.theme}`);
  const touch = head.touch && readPng(tool, Buffer.from(await (await fetch(head.touch)).arrayBuffer()));
  check(touch && touch.width === 180 && touch.height === 180 && opaque(touch), 'the touch icon is 180 x 180, opaque');
}

// The app's build, as web.sh stamps it in the page and its worker.
const buildOf = (page) => page.evaluate(() => document.querySelector('meta[name="orvex-version"]').content);
const onlyCache = (page, build) =>
  page.waitForFunction(async (b) => (await caches.keys()).join() === 'orvex-' + b, { timeout: 30000 }, build);

await timed('chromium: the app folder installs as an app, a new build comes at the next start or is offered, and a reload with the network off starts it', async () => {
  // A copy of the app folder, rebuilt as web.sh would: each build's files
  // carry its own version.
  const dir = tempDir('app');
  fs.cpSync(path.join(path.dirname(pagePath), 'app'), dir, { recursive: true });
  const first = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8').match(/'orvex-([0-9a-f]{16})'/)[1];
  const rebuild = (from, to) => {
    for (const name of ['index.html', 'sw.js']) {
      const file = path.join(dir, name);
      fs.writeFileSync(file, fs.readFileSync(file, 'utf8').replaceAll(from, to));
    }
  };
  const server = await serve(dir);
  const browser = await launch(puppeteer, 'chromium');
  try {
    const driver = await PageDriver.open(browser, server.origin + '/', 'chromium');
    await driver.page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
    check((await buildOf(driver.page)) === first, 'the page is the build of its folder');
    const cdp = await driver.page.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    check(same(installabilityErrors, []), `installable: ${JSON.stringify(installabilityErrors)}`);
    const manifest = await cdp.send('Page.getAppManifest');
    check(manifest.errors.length === 0, `the manifest: ${JSON.stringify(manifest.errors)}`);
    await checkAppIcons(driver.page, dir, JSON.parse(manifest.data));
    // Rebuilt while the app is closed: its next start is the new build.
    const second = first.split('').reverse().join('');
    rebuild(first, second);
    await driver.page.reload();
    await driver.page.waitForFunction(() => typeof orvexPage !== 'undefined' && orvexPage.test.frames() > 0, { timeout: 30000 });
    check((await buildOf(driver.page)) === second, 'the start after a rebuild is the new build');
    await onlyCache(driver.page, second);
    await sleep(200);
    check(!(await driver.page.$eval('#note', (e) => e.textContent)).includes('newer build'), 'the newest build offers no other');
    // Rebuilt while the app runs: the page offers the new build.
    const third = second.replace(/^./, (c) => (c === '0' ? '1' : '0'));
    rebuild(second, third);
    await driver.page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
    await driver.page.waitForFunction(() => !document.getElementById('reload').hidden, { timeout: 30000 });
    const note = await driver.page.$eval('#note', (e) => e.textContent);
    check(note === 'A newer build of ORVEX is ready: reload the page to use it.', `the note: ${note}`);
    await Promise.all([driver.page.waitForNavigation(), driver.page.click('#reload')]);
    await driver.page.waitForFunction(() => typeof orvexPage !== 'undefined' && orvexPage.test.frames() > 0, { timeout: 30000 });
    check((await buildOf(driver.page)) === third, 'Reload starts the new build');
    await onlyCache(driver.page, third);
    await server.close();
    await driver.page.setOfflineMode(true);
    await driver.page.reload();
    await driver.page.waitForFunction(() => typeof orvexPage !== 'undefined' && orvexPage.test.frames() > 0, { timeout: 30000 });
    check((await buildOf(driver.page)) === third, 'offline, the kept build starts');
    check(driver.errors.length === 0, `page errors ${driver.errors}`);
  } finally {
    await browser.close();
    await server.close();
  }
});

// orvex-convert on `file`: the file it wrote, or its message.
const converter = path.join(path.dirname(replay), 'orvex-convert');
function convert(file, options = []) {
  try {
    execFileSync(converter, [...options, file], { stdio: 'pipe' });
    return { written: true };
  } catch (e) {
    const said = e.stderr.toString().split('\n')[0];
    return { said: said.slice(said.indexOf(path.basename(file) + ': ') + path.basename(file).length + 2) };
  }
}

// Uploads the PNGs of pngCases to a new page of `kind`: each becomes the
// sprite orvex-convert makes of it, or is refused as it refuses it. Returns
// the page, the folder of the PNGs and the cases.
async function uploadPngs(browser, kind) {
  const dir = tempDir('png');
  // A sprite of every colour number, which orvex-convert writes in the
  // default palette: the first case, and the palette of the others.
  const numbers = Buffer.from([60, 0, 40, 0, ...Array.from({ length: 60 * 40 }, (_, i) => i % 256)]);
  fs.writeFileSync(path.join(dir, 'numbers.TPS'), numbers);
  convert(path.join(dir, 'numbers.TPS'));
  const suite = goPngs();
  const cases = { ...pngCases(tool, fs.readFileSync(path.join(dir, 'numbers.png'))), ...hostilePngs(), ...suite.cases };
  const driver = await PageDriver.open(browser, pageUrl([]), kind);
  const note = (await upload(driver, Object.entries(cases))).split('\n');
  const held = (await driver.state()).files;
  let written = 0;
  for (const [name, bytes] of Object.entries(cases)) {
    fs.writeFileSync(path.join(dir, name), bytes);
    const made = convert(path.join(dir, name));
    const sprite = name.replace(/\.png$/i, '.TPS');
    const what = `${kind}: ${name}${suite.sources[name] ? ' (' + suite.sources[name] + ')' : ''}`;
    if (made.written) {
      const page = held.includes(sprite) ? await driver.file(sprite) : null;
      check(page && page.equals(fs.readFileSync(path.join(dir, sprite))), `${what}: the page's ${sprite} is orvex-convert's`);
      ++written;
      continue;
    }
    check(!held.includes(sprite) && note.includes(`${name}: ${made.said}.`), `${what}: refused as "${made.said}": ${note}`);
  }
  console.log(`     ${kind}: ${Object.keys(cases).length} PNGs, ${written} sprites as orvex-convert's, the others refused with its messages`);
  return { driver, dir, cases };
}

await timed('chromium: PNGs upload or drop as the sprites orvex-convert makes of them; Export PNG writes its PNGs', async () => {
  const browser = await launch(puppeteer, 'chromium');
  const { driver, dir, cases } = await uploadPngs(browser, 'chromium');
  // Files dropped on the canvas are uploaded as files picked; a folder
  // dropped among them cannot be read, and is said to be so.
  const dropped = path.join(dir, 'drop.png'), folder = path.join(dir, 'folder.tps');
  fs.writeFileSync(dropped, cases['rgb.png']);
  fs.mkdirSync(folder);
  const before = await driver.page.evaluate(() => orvexPage.test.actions());
  const at = { x: driver.box.left + 100, y: driver.box.top + 100 };
  const data = { items: [], files: [folder, dropped], dragOperationsMask: 1 };
  const input = await driver.page.createCDPSession();
  for (const type of ['dragEnter', 'dragOver', 'drop']) await input.send('Input.dispatchDragEvent', { type, ...at, data });
  await driver.page.waitForFunction((n) => orvexPage.test.actions() > n, { timeout: 30000 }, before);
  check((await driver.file('drop.TPS')).equals(fs.readFileSync(path.join(dir, 'rgb.TPS'))), 'the dropped PNG is a sprite');
  const dropNote = await driver.page.evaluate(() => orvexPage.test.note());
  check(/^folder\.tps cannot be read \(/.test(dropNote) && !(await driver.state()).files.includes('folder.TPS'), `the dropped folder: ${dropNote}`);
  check(driver.errors.length === 0, `page errors ${driver.errors}`);
  // Export PNG at the converter's scales, colour 0 transparent or not.
  const downloads = tempDir('downloads');
  const cdp = await driver.page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await driver.page.select('#files', 'numbers.TPS');
  for (const [scale, transparent] of [[1, false], [3, true], [32, false]]) {
    const options = ['-s', String(scale), ...(transparent ? ['-t'] : []), '-o', downloads];
    fs.rmSync(path.join(downloads, 'numbers.png'), { force: true });
    convert(path.join(dir, 'numbers.TPS'), options);
    const theirs = readPng(tool, path.join(downloads, 'numbers.png'));
    fs.rmSync(path.join(downloads, 'numbers.png'));
    await driver.page.$eval('#scale', (e, v) => { e.value = v; }, String(scale));
    if ((await driver.page.$eval('#transparent', (e) => e.checked)) !== transparent) await driver.page.click('#transparent');
    await driver.page.click('#png');
    const exported = path.join(downloads, 'numbers.png');
    await arrival(exported);
    const ours = readPng(tool, exported);
    const alpha = (png) => [...Array(256).keys()].map((i) => (i < png.transparency.length ? png.transparency[i] : 255));
    check(ours.width === theirs.width && ours.height === theirs.height && same(ours.format, theirs.format) &&
      ours.indices.equals(theirs.indices) && ours.rgb.equals(theirs.rgb) && same(alpha(ours), alpha(theirs)),
      `Export PNG at scale ${scale}${transparent ? ', transparent' : ''} is orvex-convert's`);
  }
  await driver.page.close();
  await browser.close();
});

// ---- Firefox ---------------------------------------------------------------
{
  const browser = await launch(puppeteer, 'firefox');
  for (const file of [...docs, tools[0]]) {
    await timed(`firefox: ${path.relative(root, file)}`, async () => {
      const { driver } = await playCase(browser, 'firefox', file);
      await driver.page.close();
    });
  }
  await strokeCases(browser, 'firefox');
  await timed('firefox: in full screen the page says that Escape only leaves it', async () => {
    const driver = await PageDriver.open(browser, pageUrl([]), 'firefox');
    await driver.page.click('#full');
    await driver.page.waitForFunction(() => document.fullscreenElement !== null);
    await driver.page.waitForFunction(() => !document.getElementById('fullnote').hidden);
    const note = await driver.page.evaluate(() => document.getElementById('fullnote').textContent);
    check(note === 'Escape leaves full screen in this browser; the program does not get it.', `the note: ${note}`);
    await driver.page.close();
  });
  await browser.close();
}
await timed('firefox: a saved sprite survives a restart of the browser', async () => {
  const profile = tempDir('profile');
  let browser = await launch(puppeteer, 'firefox', profile);
  const saved = await playCase(browser, 'firefox', scripts(['keep-save'])[0]);
  const keep = fs.readFileSync(path.join(saved.replayed.dir, 'KEEP.TPS'));
  await browser.close();
  browser = await launch(puppeteer, 'firefox', profile);
  const again = await playCase(browser, 'firefox', scripts(['keep-load'])[0], { placed: { 'KEEP.TPS': keep } });
  check((await again.driver.file('KEEP.TPS')).equals(keep), 'KEEP.TPS is byte for byte what orvex-replay saved');
  await browser.close();
});

await timed('firefox: PNGs upload as the sprites orvex-convert makes of them', async () => {
  const browser = await launch(puppeteer, 'firefox');
  const { driver } = await uploadPngs(browser, 'firefox');
  // Firefox gives a page no folder of the disk: the browser's storage stays the folder.
  check(await driver.page.$eval('#open', (e) => e.hidden), 'Firefox offers no Open folder');
  await driver.page.close();
  await browser.close();
});

console.log(`web tests: ${failures ? failures + ' failed' : 'all passed'}${skipped ? `, ${skipped} skipped` : ''} in ${((Date.now() - started) / 1000).toFixed(1)} s`);
process.exit(failures ? 1 : 0);
