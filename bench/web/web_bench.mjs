// Figures of the web page in headless Chromium, beside those of a trivial
// page that draws a 320 x 200 picture on a canvas at each pointer move: its
// size, the time to the first title pixels, the CPU it takes and the frames
// it presents idle and while the pointer moves, the time from a pointer move
// to the frame that shows it, the same for a finger's motion on a touch
// screen, and the speed of the program in wasm against native.
//
// node web_bench.mjs PUPPETEER_DIR PAGE ORVEX_REPLAY
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

import { PageDriver, launch } from '../../tests/web/page_driver.mjs';
import { tempDir } from '../../tests/web/replay.mjs';
import { scriptEvents, testTool } from '../../tests/web/tool.mjs';

const [puppeteerDir, pagePath, replay] = process.argv.slice(2).map((p) => path.resolve(p));
const { default: puppeteer } = await import(pathToFileURL(path.join(puppeteerDir, 'lib/esm/puppeteer/puppeteer-core.js')));
const url = pathToFileURL(pagePath).href;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// CPU seconds of the browser and all its processes.
function cpuSeconds(pid) {
  const tick = 100;
  let total = 0;
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      children.set(Number(entry), { parent: Number(fields[1]), cpu: (Number(fields[11]) + Number(fields[12])) / tick });
    } catch {
      // gone meanwhile
    }
  }
  const tree = new Set([pid]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const [p, info] of children)
      if (!tree.has(p) && tree.has(info.parent)) {
        tree.add(p);
        grew = true;
      }
  }
  for (const p of tree) total += children.get(p)?.cpu || 0;
  return total;
}

// The frames a page has drawn, for both pages.
const frameCount = () => (typeof orvexPage === 'undefined' ? window.trivialFrames || 0 : orvexPage.frames);

async function measure(browser, page, seconds, during) {
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const frames0 = await page.evaluate(frameCount);
  const cpu0 = cpuSeconds(browser.process().pid), task0 = await task(), t0 = Date.now();
  await (during ? during(seconds) : sleep(seconds * 1000));
  const elapsed = (Date.now() - t0) / 1000;
  const cpu = (cpuSeconds(browser.process().pid) - cpu0) / elapsed;
  const main = ((await task()) - task0) / elapsed;
  const frames = ((await page.evaluate(frameCount)) - frames0) / elapsed;
  await cdp.detach();
  return { cpu: (100 * cpu).toFixed(1) + ' %', main: (100 * main).toFixed(2) + ' %', frames: frames.toFixed(1) + '/s' };
}

// The time from a pointer move (its event's time stamp) to the first frame
// drawn after it, median of 30 moves 100 ms apart. A frame drawn before the
// page saw the move (a blink of the cursor, say) is not the move's.
async function moveToFrame(page, box) {
  await page.evaluate(() => {
    window.moves = [];
    window.addEventListener('pointermove', (e) => window.moves.push(e.timeStamp), { capture: true });
  });
  const delays = [];
  for (let i = 0; i < 30; ++i) {
    const seen = await page.evaluate(() => window.moves.length);
    await page.mouse.move(box.left + box.width * (0.3 + 0.01 * i), box.top + box.height * (0.4 + (i % 2) * 0.05));
    const delay = await page.waitForFunction(
      (n) => {
        const at = typeof orvexPage === 'undefined' ? window.frameAt : orvexPage.frameAt;
        return window.moves.length > n && at >= window.moves.at(-1) && [at - window.moves.at(-1)];
      },
      { polling: 'raf' },
      seen,
    );
    delays.push((await delay.jsonValue())[0]);
    await sleep(100);
  }
  return median(delays).toFixed(1) + ' ms';
}

// The time from a finger's motion on a touch screen (its pointer event's
// time stamp) to the first frame drawn after it, median of 30 motions of 6
// CSS px 100 ms apart, the finger down all along (beyond the page's slop
// before the first): on ORVEX the pointer goes as a touchpad's.
async function touchToFrame(page, box) {
  const cdp = await page.createCDPSession();
  await page.evaluate(() => {
    window.moves = [];
    window.addEventListener('pointermove', (e) => window.moves.push(e.timeStamp), { capture: true });
  });
  const at = (i) => ({ x: box.left + box.width * 0.3 + 6 * i, y: box.top + box.height * 0.5 });
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  await touch('touchStart', [at(0)]);
  await touch('touchMove', [at(3)]);
  await sleep(200);
  const delays = [];
  for (let i = 0; i < 30; ++i) {
    const seen = await page.evaluate(() => window.moves.length);
    await touch('touchMove', [at(4 + i)]);
    const delay = await page.waitForFunction(
      (n) => {
        const frameAt = typeof orvexPage === 'undefined' ? window.frameAt : orvexPage.frameAt;
        return window.moves.length > n && frameAt >= window.moves.at(-1) && [frameAt - window.moves.at(-1)];
      },
      { polling: 'raf' },
      seen,
    );
    delays.push((await delay.jsonValue())[0]);
    await sleep(100);
  }
  await touch('touchEnd', []);
  await cdp.detach();
  return median(delays).toFixed(1) + ' ms';
}

// The trivial page: a 320 x 200 canvas shown at 960 x 600, drawn anew with
// putImageData at load and at each pointer move (a finger's too: the
// browser neither scrolls nor zooms under it).
const trivialUrl =
  'data:text/html,' +
  encodeURIComponent(`<!doctype html><body style="margin:0;background:#000">
<canvas id="c" width="320" height="200" style="width:960px;height:600px;touch-action:none"></canvas><script>
const c = document.getElementById('c').getContext('2d'), image = c.createImageData(320, 200);
window.trivialFrames = 0;
function draw(v) {
  for (let i = 0; i < image.data.length; i += 4) { image.data[i] = (i >> 2) % 320 ^ v; image.data[i + 3] = 255; }
  c.putImageData(image, 0, 0);
  window.frameAt = performance.now();
  if (!window.trivialFrames++) window.firstFrame = window.frameAt;
}
draw(0);
addEventListener('pointermove', (e) => draw(e.clientX & 255));
</script>`);

const html = fs.readFileSync(pagePath);
console.log(`page: ${html.length} bytes, ${zlib.gzipSync(html, { level: 9 }).length} gzipped`);

const browser = await launch(puppeteer, 'chromium');
const circle = (page, box) => async (seconds) => {
  const end = Date.now() + seconds * 1000;
  for (let i = 0; Date.now() < end; ++i) {
    const a = i / 20;
    await page.mouse.move(box.left + box.width * (0.5 + 0.3 * Math.cos(a)), box.top + box.height * (0.5 + 0.3 * Math.sin(a)));
    await sleep(10);
  }
};
// The two pages' loads take turns, so that a load on the machine that
// comes and goes weighs on both.
const loads = 15;
const starts = { 'trivial page': [], ORVEX: [] };
for (let i = 0; i < loads; ++i)
  for (const [name, address] of [['trivial page', trivialUrl], ['ORVEX', url]]) {
    const page = await browser.newPage();
    await page.goto(address);
    await page.waitForFunction(frameCount);
    starts[name].push(await page.evaluate(() => (typeof orvexPage === 'undefined' ? window.firstFrame : orvexPage.firstFrame)));
    await page.close();
  }
for (const [name, times] of Object.entries(starts))
  console.log(`${name}: start to the first title pixels: ${median(times).toFixed(0)} ms (median of ${loads}, from navigation)`);
{
  const trivial = await browser.newPage();
  await trivial.setViewport({ width: 900, height: 520 });
  await trivial.goto(trivialUrl);
  await sleep(1000);
  const box = { left: 0, top: 0, width: 640, height: 480 };
  console.log('trivial page: idle:', await measure(browser, trivial, 5));
  console.log('trivial page: pointer moving, 100 moves/s:', await measure(browser, trivial, 5, circle(trivial, box)));
  console.log('trivial page: pointer move to its frame:', await moveToFrame(trivial, box));
  await trivial.close();

  const driver = await PageDriver.open(browser, url, 'chromium');
  await driver.page.waitForFunction(() => orvexPage.frames > 0);
  await sleep(1000);
  console.log('ORVEX: idle, the title screen:', await measure(browser, driver.page, 5));
  await driver.move(160, 175);
  await driver.button(true, 'left');
  await driver.button(false, 'left');
  await sleep(1500);
  console.log('ORVEX: idle, the workspace:', await measure(browser, driver.page, 5));
  console.log('ORVEX: pointer moving over the workspace, 100 moves/s:', await measure(browser, driver.page, 5, circle(driver.page, driver.box)));
  console.log('ORVEX: pointer move to its frame:', await moveToFrame(driver.page, driver.box));
  await driver.page.close();
}
{
  // On a touch screen of the same size.
  const touchScreen = { width: 900, height: 520, hasTouch: true };
  const trivial = await browser.newPage();
  await trivial.setViewport(touchScreen);
  await trivial.goto(trivialUrl);
  await sleep(1000);
  console.log('trivial page: finger motion to its frame:', await touchToFrame(trivial, { left: 0, top: 0, width: 640, height: 480 }));
  await trivial.close();
  const driver = await PageDriver.open(browser, url, 'chromium', touchScreen);
  await driver.page.waitForFunction(() => orvexPage.frames > 0);
  await driver.move(160, 175);
  await driver.button(true, 'left');
  await driver.button(false, 'left');
  await sleep(1500);
  console.log('ORVEX: finger motion to the frame that shows the pointer moved:', await touchToFrame(driver.page, driver.box));
  await driver.page.close();
}
{
  // The editor polling for a long stretch of script time, in wasm on the
  // page's stepped clock and in native orvex-replay.
  const idle = 3000000;
  const text = 'wait 10\nclick 160 175\nwait 300\nclick 299 153\nwait 700\npress left\nwait 50\nrelease left\nwait 600\n' +
    `move 100 100\nwait ${idle}\n`;
  const script = scriptEvents(testTool(replay), text);
  const driver = await PageDriver.open(browser, url + '?test', 'chromium');
  const wasm = [];
  for (let i = 0; i < 3; ++i) {
    await driver.page.reload();
    await driver.page.waitForFunction(() => typeof orvexPage !== 'undefined');
    driver.last = null;
    await driver.play({ events: script.events, endTime: script.events.at(-1).time }, async () => {});
    const t0 = Date.now();
    await driver.page.evaluate((t) => orvexPage.test.reach(t), script.endTime);
    wasm.push(Date.now() - t0);
  }
  await driver.page.close();
  const dir = tempDir('bench');
  fs.writeFileSync(path.join(dir, 'script.txt'), text);
  const native = [];
  for (let i = 0; i < 3; ++i) {
    const t0 = process.hrtime.bigint();
    try {
      execFileSync(replay, ['script.txt'], { cwd: dir, stdio: 'ignore' });
    } catch {
      // 124: the script ends with the program running
    }
    native.push(Number(process.hrtime.bigint() - t0) / 1e6);
  }
  console.log(`${idle} ms of editor polling: wasm ${median(wasm).toFixed(0)} ms, native orvex-replay ${median(native).toFixed(0)} ms (whole run, medians of 3)`);
}
await browser.close();
