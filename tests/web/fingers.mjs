// Fingers on the page, through Chromium's touch events (CDP), on the page's
// live clock: taps, rests, swipes, two fingers, a palm, and a touchpad
// pointer aimed at a screen pixel by swiping until the program's pointer
// is there. Positions on the program's screen are 1-based, as in scripts.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// How long a finger rests to hold (ms): longer than the page's own wait.
export const restMs = 450;

export class Fingers {
  static async on(driver) {
    const fingers = new Fingers(driver);
    fingers.cdp = await driver.page.createCDPSession();
    return fingers;
  }

  constructor(driver) {
    this.driver = driver;
    this.page = driver.page;
    // The events' own clock (s), which may run ahead of the real one: a
    // slow finger's motion needs no real waiting.
    this.clock = 0;
    // CSS px of a slow finger a screen pixel of the touchpad pointer, as
    // measured by the swipes so far.
    this.cssPerPixel = 2;
    // A finger that stays on an on-screen button (holding).
    this.held = [];
  }

  // A finger on the on-screen button `selector` while `body` runs, listed
  // in every touch event meanwhile.
  async holding(selector, body) {
    const finger = { ...(await this.centreOf(selector)), id: 7 };
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [finger], timestamp: this.stamp(0) });
    this.held = [finger];
    await this.settled();
    try {
      return await body();
    } finally {
      this.held = [];
      await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [], timestamp: this.stamp(30) });
      await this.settled();
    }
  }

  async close() {
    await this.cdp.detach();
  }

  stamp(ms = 0) {
    this.clock = Math.max(this.clock + ms / 1000, Date.now() / 1000);
    return this.clock;
  }
  // A touch event; one on the picture is waited for until the page has
  // taken it (the browser hands the page motion at its next frame).
  async send(type, touchPoints, ms, onPicture = true) {
    const before = onPicture && (await this.page.evaluate(() => orvexPage.test.inputs()));
    // A touch's points are the fingers down after it, but a touchEnd's are
    // those that lift (none: all of them). A finger held on a button comes
    // first, and every point then names its id.
    if (type !== 'touchEnd' && touchPoints.length) this.lastPoint = touchPoints.at(-1);
    if (this.held.length)
      touchPoints = type === 'touchEnd' ? [{ ...this.lastPoint, id: 0 }] : [...this.held, ...touchPoints.map((p) => ({ id: 0, ...p }))];
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints, timestamp: this.stamp(ms) });
    if (onPicture) await this.page.waitForFunction((n) => orvexPage.test.inputs() > n, { polling: 5, timeout: 30000 }, before);
  }

  // A client position over the picture: its middle, or the 1-based screen
  // pixel [x, y].
  over(at) {
    const box = this.driver.box;
    if (!at) return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
    return { x: box.left + ((at[0] - 0.5) * box.width) / 320, y: box.top + ((at[1] - 0.5) * box.height) / 200 };
  }
  // The middle of an element of the page, which must be on the screen.
  async centreOf(selector) {
    const r = await this.page.$eval(selector, (e) => e.getBoundingClientRect().toJSON());
    const { width, height } = this.page.viewport();
    if (!(r.width > 0 && r.height > 0 && r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height))
      throw new Error(`${selector} is not on the screen to tap`);
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }

  // Until the program has taken every input and waits.
  async settled() {
    await this.page.waitForFunction(() => orvexPage.test.idle(), { polling: 5, timeout: 30000 });
  }
  // The program's pointer, 1-based.
  async pointer() {
    await this.settled();
    const { at } = await this.page.evaluate(() => orvexPage.test.pointer());
    return [at[0] + 1, at[1] + 1];
  }

  async tap(point = this.over(), onPicture = true) {
    await this.send('touchStart', [point], 0, onPicture);
    await this.send('touchEnd', [], 30, onPicture);
    await this.settled();
  }
  // A finger that rests, then lifts without moving.
  async longPress(point = this.over()) {
    await this.send('touchStart', [point]);
    await sleep(restMs + 300);
    await this.send('touchEnd', [], restMs + 300);
    await this.settled();
  }
  // A palm: a wide contact that lands and lifts.
  async palm(point = this.over()) {
    await this.send('touchStart', [{ ...point, radiusX: 40, radiusY: 40 }]);
    await this.send('touchEnd', [], 80);
    await this.settled();
  }
  // Two fingers that land together and lift: the right button.
  async twoFingerTap(point = this.over()) {
    const second = { x: point.x + 40, y: point.y, id: 1 };
    await this.send('touchStart', [{ ...point, id: 0 }]);
    await this.send('touchStart', [{ ...point, id: 0 }, second], 20);
    await this.send('touchEnd', [{ ...point, id: 0 }], 60);
    await this.send('touchEnd', [], 20);
    await this.settled();
  }
  // A finger that rests and a second one that lands on it later.
  async secondFinger(point = this.over()) {
    await this.send('touchStart', [{ ...point, id: 0 }]);
    await sleep(restMs);
    const second = { x: point.x + 60, y: point.y + 10, id: 1 };
    await this.send('touchStart', [{ ...point, id: 0 }, second], restMs);
    await this.send('touchMove', [{ ...point, id: 0 }, { ...second, x: second.x + 30 }], 50);
    await this.send('touchEnd', [{ ...point, id: 0 }], 50);
    await this.send('touchEnd', [], 50);
    await this.settled();
  }

  // A slow finger's way by (dx, dy) CSS px from `from`, in steps of `step`
  // px, each 30 ms after the one before (by the events' clock).
  async slide(from, dx, dy, step, each) {
    const steps = Math.max(1, Math.ceil(Math.hypot(dx, dy) / step));
    const at = (i) => ({ x: from.x + (dx * i) / steps, y: from.y + (dy * i) / steps });
    for (let i = 1; i <= steps; ++i) {
      await this.send('touchMove', [at(i)], 30);
      if (each) await each();
    }
    return at(steps);
  }

  // The finger's way for the pointer from `from` to `to`, at most a third
  // of the picture's shorter side.
  way(from, to) {
    const limit = Math.min(this.driver.box.width, this.driver.box.height) / 3;
    const dx = (to[0] - from[0]) * this.cssPerPixel, dy = (to[1] - from[1]) * this.cssPerPixel;
    const k = Math.min(1, limit / Math.max(1e-9, Math.hypot(dx, dy)));
    return [dx * k, dy * k];
  }

  // The finger at `finger`, the pointer at `from`: one slide of `way`.
  // A short one goes out beyond the page's slop and back first, across the
  // way and towards the middle of the screen, so that the pointer ends
  // where the way alone takes it. Learns the slow finger's CSS px a pixel
  // from where the pointer went, and slides further after a slide that
  // took it nowhere.
  async move(finger, from, [dx, dy], step, each) {
    let at = finger;
    const boost = this.boost || 1;
    if (Math.hypot(dx, dy) < 12) {
      const out = Math.abs(dx) >= Math.abs(dy) ? [0, from[1] < 100 ? 12 : -12] : [from[0] < 160 ? 12 : -12, 0];
      at = await this.slide(at, out[0], out[1], step, each);
      at = await this.slide(at, -out[0], -out[1], step, each);
    }
    at = await this.slide(at, dx * boost, dy * boost, step, each);
    const now = await this.pointer();
    const went = Math.hypot(now[0] - from[0], now[1] - from[1]), wanted = Math.hypot(dx, dy) / this.cssPerPixel;
    if (went >= 4 && wanted >= 4) this.cssPerPixel = Math.min(8, Math.max(0.5, (this.cssPerPixel * wanted) / went));
    this.boost = went === 0 ? boost * 1.6 : 1;
    return at;
  }

  // Swipes the touchpad pointer to the 1-based pixel `to`, the finger
  // lifted after each swipe.
  async aim(to) {
    for (let tries = 0; tries < 30; ++tries) {
      const from = await this.pointer();
      if (from[0] === to[0] && from[1] === to[1]) return;
      const [dx, dy] = this.way(from, to), middle = this.over();
      const start = { x: middle.x - dx / 2, y: middle.y - dy / 2 };
      await this.send('touchStart', [start]);
      await this.move(start, from, [dx, dy], 4);
      await this.send('touchEnd', [], 30);
    }
    throw new Error(`the pointer is at ${await this.pointer()}, not ${to}, after 30 swipes`);
  }

  // A finger that rests (unless not `rest`), then goes so that the pointer
  // goes through the 1-based pixels `way`, and lifts; returns every pixel the program's
  // pointer went through, in order. The finger lands where the way leaves
  // it room on the picture, and goes a step of 2 CSS px at a time, each
  // towards the next pixel of the way from where the pointer is then.
  async restAndGo(way, rest = true) {
    const from = await this.pointer(), end = way.at(-1);
    const [dx, dy] = [(end[0] - from[0]) * this.cssPerPixel, (end[1] - from[1]) * this.cssPerPixel];
    const box = this.driver.box, middle = this.over();
    let finger = {
      x: Math.round(Math.min(box.left + box.width - 5, Math.max(box.left + 5, middle.x - dx / 2))),
      y: Math.round(Math.min(box.top + box.height - 5, Math.max(box.top + 5, middle.y - dy / 2))),
    };
    await this.send('touchStart', [finger]);
    if (rest) {
      await sleep(restMs);
      this.stamp(restMs);
    }
    const seen = [await this.pointer()];
    for (const to of way)
      for (let steps = 0; steps < 2000; ++steps) {
        const at = seen.at(-1);
        if (at[0] === to[0] && at[1] === to[1]) break;
        const wx = to[0] - at[0], wy = to[1] - at[1], length = Math.hypot(wx, wy);
        finger = await this.slide(finger, (2 * wx) / length, (2 * wy) / length, 2);
        const now = await this.pointer();
        if (now[0] !== at[0] || now[1] !== at[1]) seen.push(now);
      }
    await this.send('touchEnd', [], 30);
    await this.settled();
    return seen;
  }

  // A finger that lands on the 1-based pixel way[0], rests (unless not
  // `rest`) and goes through the rest of `way`, over the picture, and lifts: under the
  // finger, the pointer goes where it is. Returns every pixel the
  // program's pointer went through, in order.
  async restAndGoUnder(way, rest = true) {
    let finger = this.over(way[0]);
    await this.send('touchStart', [finger]);
    if (rest) {
      await sleep(restMs);
      this.stamp(restMs);
    }
    const seen = [await this.pointer()];
    for (const to of way.slice(1)) {
      const end = this.over(to);
      finger = await this.slide(finger, end.x - finger.x, end.y - finger.y, 2, async () => {
        const now = await this.pointer();
        if (now[0] !== seen.at(-1)[0] || now[1] !== seen.at(-1)[1]) seen.push(now);
      });
    }
    await this.send('touchEnd', [], 30);
    await this.settled();
    return seen;
  }

  // A tap on a control of the panel, in the panel opened over the picture
  // where it is folded.
  async tapOnPanel(selector) {
    const folded = await this.page.evaluate(() => document.body.classList.contains('folded'));
    if (folded) await this.tapOn('#fold');
    await this.tapOn(selector);
    if (folded) await this.tapOn('#fold');
  }

  // A tap on an element of the page (a button of the panel).
  async tapOn(selector) {
    await this.tap(await this.centreOf(selector), false);
  }
}
