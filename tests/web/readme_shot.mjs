// The README's picture of the page in a browser: the workspace of
// docs/workspace.txt, saved as DEMO, in headless Chromium.
//
// node readme_shot.mjs PUPPETEER_DIR PAGE ORVEX_REPLAY OUT.png
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { PageDriver, launch } from './page_driver.mjs';
import { scriptEvents, testTool } from './tool.mjs';

const [puppeteerDir, pagePath, replay, out] = process.argv.slice(2).map((p) => path.resolve(p));
const { default: puppeteer } = await import(pathToFileURL(path.join(puppeteerDir, 'lib/esm/puppeteer/puppeteer-core.js')));
const here = path.dirname(new URL(import.meta.url).pathname);
const workspace = fs.readFileSync(path.join(here, '../../docs/workspace.txt'), 'utf8').replace(/^view .*$/m, '');
const save = 'click 262 153\nwait 500\nclick 262 120\nwait 500\ntype DEMO\nkey enter\nwait 1000\nmove 200 60\nwait 50\nview end\n';

const browser = await launch(puppeteer, 'chromium');
const driver = await PageDriver.open(browser, pathToFileURL(pagePath).href + '?test', 'chromium', { width: 960, height: 500 });
await driver.play(scriptEvents(testTool(replay), workspace + save), async () => {});
await driver.page.screenshot({ path: out });
await browser.close();
