// Plays orvex-replay scripts into the web page through the browser's own
// input events, on the page's stepped clock.
import path from 'node:path';
import { tempDir } from './replay.mjs';

const flags = ['--no-sandbox', '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];

// Besides its profile, a browser writes into the home folder (crash
// reports, caches, its audio's settings, downloads on their way): it gets a
// home of its own, which goes with the run's other folders.
export async function launch(puppeteer, kind, profile) {
  const userDataDir = profile || tempDir('profile');
  const home = tempDir('home');
  const env = {
    ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, '.config'), XDG_CACHE_HOME: path.join(home, '.cache'),
    XDG_DATA_HOME: path.join(home, '.local', 'share'), XDG_STATE_HOME: path.join(home, '.local', 'state'),
  };
  const options = { headless: true, userDataDir, env };
  if (kind === 'firefox')
    return puppeteer.launch({ ...options, browser: 'firefox', executablePath: '/usr/bin/firefox-esr' });
  return puppeteer.launch({ ...options, executablePath: '/usr/bin/chromium', args: flags });
}

const keyNames = {
  enter: 'Enter', esc: 'Escape', backspace: 'Backspace', tab: 'Tab', up: 'ArrowUp', down: 'ArrowDown',
  left: 'ArrowLeft', right: 'ArrowRight', home: 'Home', end: 'End', pgup: 'PageUp', pgdn: 'PageDown',
  ins: 'Insert', del: 'Delete',
};

export class PageDriver {
  static opened = new Set();

  static async open(browser, url, kind, viewport = { width: 900, height: 520 }) {
    const page = await browser.newPage();
    await page.setViewport(viewport);
    const driver = new PageDriver(page, kind);
    PageDriver.opened.add(page);
    page.on('pageerror', (e) => driver.errors.push(e.message));
    // A question is answered with the next of `answers` (true yes, false
    // no, a string typed), dismissed when there is none.
    page.on('dialog', async (dialog) => {
      driver.dialogs.push(dialog.type());
      const answer = driver.answers.shift();
      if (answer === undefined || answer === false) await dialog.dismiss();
      else await dialog.accept(answer === true ? undefined : answer);
    });
    await page.goto(url);
    await page.waitForFunction(() => typeof orvexPage !== 'undefined');
    driver.box = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
    return driver;
  }

  // Closes the pages a failed test left open: the folder is one page's at
  // a time, so the next test's page would wait for them.
  static async closeLeftOver() {
    for (const page of PageDriver.opened) if (!page.isClosed()) await page.close().catch(() => {});
    PageDriver.opened.clear();
  }

  constructor(page, kind) {
    this.page = page;
    this.kind = kind;
    this.errors = [];
    this.dialogs = [];
    this.answers = [];
    this.last = null;
  }

  // Two client positions over the screen pixel `p` along one axis: whole
  // ones where the pixel is two wide (WebDriver wants whole numbers), else
  // inside the pixel's own span.
  static spots(start, size, count, p) {
    const found = [];
    for (let c = Math.ceil(start + (p * size) / count); c < start + ((p + 1) * size) / count; ++c)
      if (Math.floor(((c - start) * count) / size) === p) found.push(c);
    if (found.length >= 2) return found;
    return [start + ((p + 0.5) * size) / count, start + ((p + 0.25) * size) / count];
  }

  async inputs() {
    return this.page.evaluate(() => orvexPage.test.inputs());
  }
  // Waits for the page to take the input; a page that never does fails
  // the test rather than hanging it.
  async delivered(before, count) {
    try {
      await this.page.waitForFunction((n) => orvexPage.test.inputs() >= n, { polling: 5, timeout: 30000 }, before + count);
    } catch {
      throw new Error(`the page took ${(await this.inputs()) - before} of ${count} input events`);
    }
  }

  async move(x, y) {
    const xs = PageDriver.spots(this.box.left, this.box.width, 320, x - 1);
    const ys = PageDriver.spots(this.box.top, this.box.height, 200, y - 1);
    // A move to where the pointer is makes no event; the other spot over
    // the same pixel does.
    let at = [xs[0], ys[0]];
    if (this.last && this.last[0] === at[0] && this.last[1] === at[1]) at = [xs[1], ys[0]];
    this.last = at;
    const before = await this.inputs();
    await this.page.mouse.move(at[0], at[1]);
    await this.delivered(before, 1);
  }

  async button(down, button) {
    const before = await this.inputs();
    if (down) await this.page.mouse.down({ button });
    else await this.page.mouse.up({ button });
    await this.delivered(before, 1);
  }

  async text(ch) {
    const before = await this.inputs();
    if (/^[\x20-\x7e]$/.test(ch) || this.kind === 'firefox') await this.page.keyboard.press(ch);
    else {
      const cdp = await this.page.createCDPSession();
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: ch, text: ch, unmodifiedText: ch });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ch });
      await cdp.detach();
    }
    await this.delivered(before, 1);
  }

  async key(name) {
    const before = await this.inputs();
    const ctrl = name.match(/^ctrl-(.+)$/);
    if (ctrl) {
      await this.page.keyboard.down('Control');
      await this.page.keyboard.press(ctrl[1] === 'break' ? 'Pause' : 'Key' + ctrl[1].toUpperCase());
      await this.page.keyboard.up('Control');
      await this.delivered(before, 2);
      return;
    }
    await this.page.keyboard.press(keyNames[name] || name.toUpperCase());
    await this.delivered(before, 1);
  }

  // Plays the events; `view(event, rgba)` gets the page's picture at each
  // view of the script, `before(event)` is called as each event is due.
  async play(script, view, before) {
    for (const e of script.events) {
      await this.page.evaluate((t) => orvexPage.test.reach(t), e.time);
      if (before) await before(e);
      if (e.kind === 'move') await this.move(e.x, e.y);
      else if (e.kind === 'press' || e.kind === 'release') await this.button(e.kind === 'press', e.button);
      else if (e.kind === 'text') await this.text(e.text);
      else if (e.kind === 'key') await this.key(e.name);
      else if (e.kind === 'view') {
        const base64 = await this.page.evaluate(() => orvexPage.test.view());
        await view(e, Buffer.from(base64, 'base64'));
      }
    }
    // The replay runs on to the end of the script's time.
    await this.page.evaluate((t) => orvexPage.test.reach(t), script.endTime + 1);
  }

  async state() {
    return this.page.evaluate(() => ({
      beeps: orvexPage.test.beeps(),
      changed: orvexPage.test.changed(),
      exit: orvexPage.exitCode === undefined ? null : orvexPage.exitCode,
      files: orvexPage.test.files(),
    }));
  }
  async file(name) {
    return Buffer.from(await this.page.evaluate((n) => orvexPage.test.file(n), name), 'base64');
  }
}
