// Figures of the web page in headless Chromium: its size, the time to the
// first title pixels, the CPU it takes idle and while the pointer moves, the
// frames it presents, and the speed of the program in wasm against native.
//
// node web_bench.mjs PUPPETEER_DIR PAGE ORVEX_REPLAY
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

import { PageDriver, launch } from '../../tests/web/page_driver.mjs';
import { parseScript } from '../../tests/web/replay.mjs';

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

async function measure(browser, page, seconds, during) {
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const frames0 = await page.evaluate(() => (typeof orvexPage === 'undefined' ? 0 : orvexPage.frames));
  const cpu0 = cpuSeconds(browser.process().pid), task0 = await task(), t0 = Date.now();
  await (during ? during(seconds) : sleep(seconds * 1000));
  const elapsed = (Date.now() - t0) / 1000;
  const cpu = (cpuSeconds(browser.process().pid) - cpu0) / elapsed;
  const main = ((await task()) - task0) / elapsed;
  const frames = ((await page.evaluate(() => (typeof orvexPage === 'undefined' ? 0 : orvexPage.frames))) - frames0) / elapsed;
  await cdp.detach();
  return { cpu: (100 * cpu).toFixed(1) + ' %', main: (100 * main).toFixed(2) + ' %', frames: frames.toFixed(1) + '/s' };
}

const html = fs.readFileSync(pagePath);
console.log(`page: ${html.length} bytes, ${zlib.gzipSync(html, { level: 9 }).length} gzipped`);

const browser = await launch(puppeteer, 'chromium');
{
  const starts = [];
  for (let i = 0; i < 5; ++i) {
    const page = await browser.newPage();
    await page.goto(url);
    await page.waitForFunction(() => orvexPage.frames > 0);
    starts.push(await page.evaluate(() => orvexPage.firstFrame));
    await page.close();
  }
  console.log(`start to the first title pixels: ${median(starts).toFixed(0)} ms (median of 5, from navigation)`);
}
{
  const circle = (page, box) => async (seconds) => {
    const end = Date.now() + seconds * 1000;
    for (let i = 0; Date.now() < end; ++i) {
      const a = i / 20;
      await page.mouse.move(box.left + box.width * (0.5 + 0.3 * Math.cos(a)), box.top + box.height * (0.5 + 0.3 * Math.sin(a)));
      await sleep(10);
    }
  };
  const empty = await browser.newPage();
  await empty.setViewport({ width: 900, height: 520 });
  await empty.goto('data:text/html,<p>empty</p>');
  await sleep(1000);
  console.log('idle, an empty page:', await measure(browser, empty, 5));
  console.log('pointer moving over an empty page, 100 moves/s:', await measure(browser, empty, 5, circle(empty, { left: 0, top: 0, width: 640, height: 480 })));
  await empty.close();

  const driver = await PageDriver.open(browser, url, 'chromium');
  await driver.page.waitForFunction(() => orvexPage.frames > 0);
  await sleep(1000);
  console.log('idle, the title screen:', await measure(browser, driver.page, 5));
  await driver.move(160, 175);
  await driver.button(true, 'left');
  await driver.button(false, 'left');
  await sleep(1500);
  console.log('idle, the workspace:', await measure(browser, driver.page, 5));
  console.log('pointer moving over the workspace, 100 moves/s:', await measure(browser, driver.page, 5, circle(driver.page, driver.box)));
  await driver.page.close();
}
{
  // The editor polling for a long stretch of script time, in wasm on the
  // page's stepped clock and in native orvex-replay.
  const idle = 3000000;
  const text = 'wait 10\nclick 160 175\nwait 300\nclick 299 153\nwait 700\npress left\nwait 50\nrelease left\nwait 600\n' +
    `move 100 100\nwait ${idle}\n`;
  const script = parseScript(text);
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
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvex-web-bench-'));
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
