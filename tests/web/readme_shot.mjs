// The README's pictures of the page in a browser, which the app's manifest
// shows as its screenshots too: the workspace of docs/workspace.txt, saved
// as DEMO, in headless Chromium, in a window of 960 x 500 or as a phone
// upright (390 x 844, a touch screen).
//
// node readme_shot.mjs PUPPETEER_DIR PAGE ORVEX_REPLAY OUT.png [phone]
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { PageDriver, launch } from './page_driver.mjs';
import { scriptEvents, testTool } from './tool.mjs';

const [puppeteerDir, pagePath, replay, out] = process.argv.slice(2, 6).map((p) => path.resolve(p));
const phone = process.argv[6] === 'phone';
const { default: puppeteer } = await import(pathToFileURL(path.join(puppeteerDir, 'lib/esm/puppeteer/puppeteer-core.js')));
const here = path.dirname(new URL(import.meta.url).pathname);
const workspace = fs.readFileSync(path.join(here, '../../docs/workspace.txt'), 'utf8').replace(/^view .*$/m, '');
const save = 'click 262 153\nwait 500\nclick 262 120\nwait 500\ntype DEMO\nkey enter\nwait 1000\nmove 200 60\nwait 50\nview end\n';
const viewport = phone ? { width: 390, height: 844, hasTouch: true, isMobile: true } : { width: 960, height: 500 };

const browser = await launch(puppeteer, 'chromium');
const driver = await PageDriver.open(browser, pathToFileURL(pagePath).href + '?test', 'chromium', viewport);
// As an installed app's, the storage is lasting: no note says otherwise.
await driver.page.evaluate(() => {
  navigator.storage.persist = async () => true;
});
await driver.play(scriptEvents(testTool(replay), workspace + save), async () => {});
await driver.page.screenshot({ path: out });
await browser.close();
