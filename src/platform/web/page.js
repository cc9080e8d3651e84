// The page around the program: the canvas, the input queue, the speaker,
// the folder in the browser's storage and the buttons beside the canvas.
// The program's devices (web_devices.cpp) reach it as orvexPage.
var orvexPage = (function () {
  'use strict';
  const $ = (id) => document.getElementById(id);
  const params = location.search.slice(1).split('&').filter((p) => p !== '').map(decodeURIComponent);
  const page = {
    // The page's own parameter is "test"; the others are the program's.
    args: params.filter((p) => p !== 'test'),
    queue: [],
    changed: false,
    frames: 0,
    // The stepped clock of the test driver.
    step: { on: params.includes('test'), target: 0, now: -1, resume: null, reached: null, beeps: [] },
  };
  const folder = '/orvex';

  // ---- the picture -------------------------------------------------------
  const canvas = $('screen');
  const source = document.createElement('canvas');
  source.width = 320;
  source.height = 200;
  const sourceContext = source.getContext('2d');
  const image = sourceContext.createImageData(320, 200);
  const enlarged = document.createElement('canvas');
  const rgba = new Uint32Array(image.data.buffer);
  const palette = new Uint32Array(256);
  const paletteRgb = new Uint8Array(768);
  let indices = new Uint8Array(64000);
  let framePending = false;
  let paintAll = true;

  page.setPalette = function (bytes) {
    paletteRgb.set(bytes);
    for (let i = 0; i < 256; ++i)
      palette[i] = 0xff000000 | (bytes[3 * i + 2] << 16) | (bytes[3 * i + 1] << 8) | bytes[3 * i];
    paintAll = true;
  };

  // The largest 4:3 box of `w` x `h` device pixels.
  function box43(w, h) {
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
  function arrange() {
    const body = document.body, stage = $('stage'), side = $('side');
    const ratio = window.devicePixelRatio || 1;
    const width = document.documentElement.clientWidth, height = document.documentElement.clientHeight;
    stage.style.flex = '';
    body.classList.remove('below', 'placed');
    const beside = box43(devicePixels(width - side.getBoundingClientRect().width, ratio), devicePixels(height, ratio));
    body.classList.add('below');
    const room = height - side.getBoundingClientRect().height;
    const below = box43(devicePixels(width, ratio), devicePixels(room, ratio));
    const under = below.w > beside.w;
    body.classList.toggle('below', under);
    if (!under) return;
    // The height the picture needs, where it is less than the room: half a
    // device pixel more, as the browser rounds sizes to units of its own.
    const need = Math.ceil((below.w * 3) / 4);
    stage.style.flex = '0 0 ' + (need < devicePixels(room, ratio) ? (need + 0.5) / ratio : room) + 'px';
    body.classList.add('placed');
  }

  // The picture is the largest 4:3 box in device pixels, drawn as the
  // desktop draws it: enlarged by whole numbers (each way as far as they
  // fit), then sampled linearly to the box, a step of less than one pixel,
  // so the pixels stay sharp and only their edges blend. The canvas is the
  // box's size in device pixels: the browser's own scaling filters more
  // widely.
  function layout() {
    arrange();
    const area = $('stage').getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const availW = devicePixels(area.width, ratio);
    const availH = devicePixels(area.height, ratio);
    const { w, h } = wholeCss(box43(availW, availH), ratio);
    enlarged.width = 320 * Math.max(1, Math.floor(w / 320));
    enlarged.height = 200 * Math.max(1, Math.floor(h / 200));
    canvas.width = w;
    canvas.height = h;
    canvas.style.width = w / ratio + 'px';
    canvas.style.height = h / ratio + 'px';
    // Whole CSS pixels from the corner: the browser places a box at a
    // fraction of one where it likes, which would blur a column or a row.
    canvas.style.left = Math.floor((availW - w) / 2 / ratio) + 'px';
    canvas.style.top = Math.floor((availH - h) / 2 / ratio) + 'px';
    paint(true);
  }

  // A frame of the program: the picture it presented.
  function draw() {
    framePending = false;
    paint();
    // For the benchmark: the first frame's time and the last one's.
    page.frameAt = performance.now();
    if (!page.frames++) page.firstFrame = page.frameAt;
  }
  // Only the rectangle that changed since the last frame is drawn again (a
  // moving pointer is a few pixels); a new layout draws it all.
  const painted = new Uint8Array(64000);
  function paint(everything) {
    const all = everything || paintAll;
    paintAll = false;
    let x0 = 320, y0 = 200, x1 = -1, y1 = -1;
    for (let y = 0; y < 200; ++y)
      for (let x = 0, i = y * 320; x < 320; ++x, ++i)
        if (all || indices[i] !== painted[i]) {
          rgba[i] = palette[indices[i]];
          if (x < x0) x0 = x;
          if (x > x1) x1 = x;
          if (y < y0) y0 = y;
          y1 = y;
        }
    if (x1 < 0) return;
    painted.set(indices);
    const w = x1 - x0 + 1, h = y1 - y0 + 1;
    sourceContext.putImageData(image, 0, 0, x0, y0, w, h);
    const kx = enlarged.width / 320, ky = enlarged.height / 200;
    const whole = enlarged.getContext('2d');
    whole.imageSmoothingEnabled = false;
    whole.drawImage(source, x0, y0, w, h, x0 * kx, y0 * ky, w * kx, h * ky);
    // The last step blends each pixel with its neighbours: one more pixel
    // around the change, drawn through a clip from the whole picture.
    const sx = canvas.width / 320, sy = canvas.height / 200;
    const left = Math.floor(Math.max(0, x0 - 1) * sx), top = Math.floor(Math.max(0, y0 - 1) * sy);
    const right = Math.ceil(Math.min(320, x1 + 2) * sx), bottom = Math.ceil(Math.min(200, y1 + 2) * sy);
    const context = canvas.getContext('2d');
    context.save();
    context.beginPath();
    context.rect(left, top, right - left, bottom - top);
    context.clip();
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'low';
    context.drawImage(enlarged, 0, 0, canvas.width, canvas.height);
    context.restore();
  }

  page.present = function (pixels, immediate) {
    indices.set(pixels);
    // The first picture goes up at once, not at the next frame.
    if (immediate || !page.frames) draw();
    else if (!framePending) {
      framePending = true;
      requestAnimationFrame(draw);
    }
  };

  page.graphics = function (on) {
    $('stage').classList.toggle('text', !on);
  };

  // ---- the text console ---------------------------------------------------
  page.console = function (bytes) {
    $('console').textContent += new TextDecoder().decode(bytes);
  };
  page.consoleClear = function () {
    $('console').textContent = '';
  };
  page.note = function (text) {
    $('note').textContent = text;
  };
  page.ended = function (code) {
    page.exitCode = code;
    page.changed = false;
    if (page.step.reached) page.step.reached(page.step.now);
    page.step.reached = null;
    $('stage').classList.add('text');
    $('console').textContent += '\nORVEX has ended' + (code ? ' (exit code ' + code + ')' : '') + '. Reload the page to start it again.\n';
  };

  // ---- waiting ------------------------------------------------------------
  let wake = null;
  function post(event) {
    if (page.exitCode !== undefined) return;
    page.queue.push(event);
    if (wake) wake();
  }
  // Resolves at the next input, or after `ms` when it is not negative;
  // at once when input is queued, unless only `fresh` input counts.
  page.wait = function (ms, fresh) {
    if (page.queue.length && !fresh) return Promise.resolve();
    return new Promise((resolve) => {
      let timer = null;
      wake = () => {
        wake = null;
        if (timer !== null) clearTimeout(timer);
        resolve();
      };
      if (ms >= 0) timer = setTimeout(wake, ms);
    });
  };

  // ---- the stepped clock --------------------------------------------------
  // The program stops here whenever the driver's next input is due; the
  // driver's promise is kept, and the program goes on once the driver names
  // its next time or asks for the picture.
  page.stepWait = function (now) {
    page.step.now = now;
    return new Promise((resolve) => {
      page.step.resume = resolve;
      if (page.step.reached) {
        const reached = page.step.reached;
        page.step.reached = null;
        reached(now);
      }
    });
  };
  function stepGo(change) {
    return new Promise((resolve) => {
      if (page.exitCode !== undefined) return resolve(page.step.now);
      page.step.reached = resolve;
      change();
      const resume = page.step.resume;
      page.step.resume = null;
      if (resume) resume();
    });
  }
  page.test = {
    // Lets the program run until the input due at `time` can be given.
    reach: (time) => stepGo(() => { page.step.target = time; }),
    // The picture as it is now, as 320 x 200 RGBA in base64.
    view: async () => {
      await stepGo(() => page.queue.push([7, 0, 0]));
      return page.test.picture();
    },
    // The picture last drawn.
    picture: () => {
      const data = sourceContext.getImageData(0, 0, 320, 200).data;
      let text = '';
      for (let i = 0; i < data.length; i += 8192) text += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
      return btoa(text);
    },
    frames: () => page.frames,
    beeps: () => page.step.beeps.slice(),
    started: () => page.step.now >= 0,
    changed: () => page.changed,
    inputs: () => page.inputs,
    buttons: () => lastButtons,
    files: () => sprites(),
    file: (name) => btoa(String.fromCharCode.apply(null, FS.readFile(folder + '/' + name))),
  };

  // ---- the pointer --------------------------------------------------------
  // Every motion is passed on, also one to the pixel the pointer was at:
  // the program may have moved its pointer since. A button alone moves
  // nothing. The browser hands the page one motion a frame; the positions
  // it saw between (its coalesced events) are passed on too, in order, so
  // that a fast stroke reaches the program as a desktop's does.
  let lastX = -1, lastY = -1, lastButtons = 0;
  page.inputs = 0;
  function screenPoint(e) {
    const box = canvas.getBoundingClientRect();
    return [
      Math.min(319, Math.max(0, Math.floor(((e.clientX - box.left) * 320) / box.width))),
      Math.min(199, Math.max(0, Math.floor(((e.clientY - box.top) * 200) / box.height))),
    ];
  }
  function moveTo([x, y], always) {
    if (always || x !== lastX || y !== lastY) post([1, x, y]);
    lastX = x;
    lastY = y;
  }
  // The positions the browser saw before the last of a motion event.
  function between(e) {
    const seen = e.getCoalescedEvents ? e.getCoalescedEvents() : [];
    for (const earlier of seen.slice(0, -1)) moveTo(screenPoint(earlier), false);
  }
  function pointer(e) {
    ++page.inputs;
    if (e.type === 'pointermove') between(e);
    moveTo(screenPoint(e), e.type === 'pointermove');
    buttons(e.buttons & 7);
  }
  function buttons(held) {
    if (held === lastButtons) return;
    lastButtons = held;
    post([2, held, 0]);
  }
  // A finger moves the pointer; the button goes down once the finger rests
  // (so that it can aim first, at the size picker, say), or on lift when it
  // never rested: a tap clicks, a finger that rests and then drags paints.
  // Only the first finger counts.
  const touchRestMs = 250, touchSlop = 6;
  const touch = { id: null, timer: null, x: 0, y: 0 };
  function touchRest() {
    clearTimeout(touch.timer);
    touch.timer = setTimeout(() => {
      touch.timer = null;
      buttons(1);
    }, touchRestMs);
  }
  function touchDown(e) {
    touch.id = e.pointerId;
    touch.x = e.clientX;
    touch.y = e.clientY;
    ++page.inputs;
    moveTo(screenPoint(e), true);
    touchRest();
  }
  function touchMove(e) {
    between(e);
    ++page.inputs;
    moveTo(screenPoint(e), true);
    if (lastButtons || Math.hypot(e.clientX - touch.x, e.clientY - touch.y) < touchSlop) return;
    touch.x = e.clientX;
    touch.y = e.clientY;
    touchRest();
  }
  function touchUp(e) {
    ++page.inputs;
    if (e.type === 'pointerup') moveTo(screenPoint(e), false);
    if (touch.timer !== null && e.type === 'pointerup') buttons(1);
    clearTimeout(touch.timer);
    touch.timer = null;
    touch.id = null;
    buttons(0);
  }
  const isTouch = (e) => e.pointerType === 'touch';

  canvas.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    if (isTouch(e) && (!e.isPrimary || touch.id !== null)) return;
    // The keys are the picture's again, not the list's or a button's.
    canvas.focus({ preventScroll: true });
    startAudio();
    canvas.setPointerCapture(e.pointerId);
    if (isTouch(e)) touchDown(e);
    else pointer(e);
  });
  function onPointer(e) {
    if (!isTouch(e)) return e.type === 'pointercancel' ? buttons(0) : pointer(e);
    if (e.pointerId !== touch.id) return;
    if (e.type === 'pointermove') touchMove(e);
    else touchUp(e);
  }
  for (const type of ['pointermove', 'pointerup', 'pointercancel']) canvas.addEventListener(type, onPointer);
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  window.addEventListener('blur', () => buttons(0));

  // ---- the keyboard -------------------------------------------------------
  // The program reads the keyboard only at its name prompt: the page takes
  // the keys there that the prompt acts on, Ctrl+Break at any time, and
  // Alt+Enter for full screen; every other key is the browser's.
  let keysWanted = false;
  page.keysWanted = (on) => {
    keysWanted = on;
  };
  // Ctrl letters the prompt acts on: clear (A), recall (D, F), backspace
  // (H, S), enter (M).
  const promptCtrl = 'adfhms';

  // [event] for the queue, 'full' for full screen, null for the browser.
  function keyAction(e) {
    const altGraph = e.getModifierState && e.getModifierState('AltGraph');
    const alt = e.altKey && !altGraph;
    const ctrl = e.ctrlKey && !altGraph;
    if (e.metaKey) return null;
    if (alt && e.key === 'Enter') return 'full';
    if (ctrl && (e.code === 'Pause' || e.key === 'Cancel' || e.key === 'Pause')) return [5, 0, 0];
    if (!keysWanted || alt) return null;
    switch (e.key) {
      case 'Enter': return ctrl ? null : [3, 13, 0];
      case 'Backspace': return [3, ctrl ? 127 : 8, 0];
      case 'Escape': return [3, 27, 0];
    }
    if (ctrl) {
      const letter = /^Key[A-Z]$/.test(e.code) ? e.code[3].toLowerCase() : /^[a-z]$/i.test(e.key) ? e.key.toLowerCase() : '';
      return !e.shiftKey && letter && promptCtrl.includes(letter) ? [3, letter.charCodeAt(0) - 96, 0] : null;
    }
    const text = [...e.key];
    if (text.length === 1) return [6, text[0].codePointAt(0), 0];
    return null;
  }
  // Keys typed into a field of the page's own stay there.
  const typing = (target) =>
    target instanceof HTMLTextAreaElement || (target instanceof HTMLInputElement && target.type !== 'file') ||
    (target instanceof HTMLElement && target.isContentEditable);
  // While the prompt waits, its keys are its own whatever has the focus
  // beside the picture (the list, a button).
  window.addEventListener('keydown', (e) => {
    if (e.isComposing || typing(e.target)) return;
    ++page.inputs;
    const action = keyAction(e);
    if (action === null) return;
    e.preventDefault();
    startAudio();
    if (action === 'full') fullScreen();
    else post(action);
  });

  // In full screen Escape is the program's where the browser lets the page
  // have it (held down, it still leaves); elsewhere the page says that it
  // only leaves full screen.
  function fullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else $('stage').requestFullscreen().then(keepEscape, () => {});
  }
  function keepEscape() {
    const said = $('fullnote');
    const say = () => {
      said.textContent = 'Escape leaves full screen in this browser; the program does not get it.';
      said.hidden = false;
      setTimeout(() => (said.hidden = true), 6000);
    };
    if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(say);
    else say();
  }
  document.addEventListener('fullscreenchange', () => {
    if (document.fullscreenElement) return;
    $('fullnote').hidden = true;
    if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
  });

  // ---- the speaker --------------------------------------------------------
  let audio = null, tone = null;
  function startAudio() {
    if (audio || page.args[0] === '-s' || page.args[0] === '-S') return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    audio = new Context();
    audio.suspend();
  }
  page.sound = function (hz) {
    if (page.step.on && hz) page.step.beeps.push(hz);
    if (!audio) return;
    if (tone) {
      tone.stop();
      tone.disconnect();
      tone = null;
    }
    if (!hz) {
      audio.suspend();
      return;
    }
    audio.resume();
    tone = audio.createOscillator();
    tone.type = 'square';
    tone.frequency.value = hz;
    const gain = audio.createGain();
    gain.gain.value = 0.06;
    tone.connect(gain).connect(audio.destination);
    tone.start();
  };

  // ---- the folder ---------------------------------------------------------
  const isSprite = (name) => /\.TPS$/i.test(name);
  function sprites() {
    try {
      return FS.readdir(folder).filter((n) => isSprite(n) && FS.isFile(FS.stat(folder + '/' + n).mode)).sort();
    } catch (e) {
      return [];
    }
  }
  page.refreshList = function () {
    const list = $('files');
    const chosen = list.value;
    list.textContent = '';
    for (const name of sprites()) {
      const option = document.createElement('option');
      option.textContent = name;
      option.value = name;
      list.appendChild(option);
    }
    if (sprites().includes(chosen)) list.value = chosen;
    else if (list.options.length) list.selectedIndex = 0;
  };
  function chosenFile() {
    const name = $('files').value;
    if (!name) {
      page.note('Choose a sprite in the list first.');
      return null;
    }
    return { name, bytes: FS.readFile(folder + '/' + name) };
  }
  function save(name, bytes, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }
  function persist() {
    FS.syncfs(false, (err) => {
      if (err) page.note('The browser did not keep the files: ' + err);
    });
  }
  $('download').addEventListener('click', (e) => {
    e.currentTarget.blur();
    const file = chosenFile();
    if (file) save(file.name, file.bytes, 'application/octet-stream');
  });
  $('upload').addEventListener('click', (e) => {
    e.currentTarget.blur();
    $('picker').click();
  });
  $('picker').addEventListener('change', async (e) => {
    const notes = [];
    for (const file of e.target.files) {
      const base = file.name.replace(/\.tps$/i, '');
      if (file.size > 65536) {
        notes.push(file.name + ' is too large for a sprite file.');
        continue;
      }
      if (base.includes('/') || base === '.' || base === '..') {
        notes.push(file.name + ' is no name for a sprite file.');
        continue;
      }
      FS.writeFile(folder + '/' + base + '.TPS', new Uint8Array(await file.arrayBuffer()));
      if (base.length > 9) notes.push(base + '.TPS: only names of up to 9 characters can be typed at LOAD.');
    }
    e.target.value = '';
    page.note(notes.join(' '));
    persist();
    page.refreshList();
  });
  $('png').addEventListener('click', (e) => {
    e.currentTarget.blur();
    const file = chosenFile();
    if (!file) return;
    const png = spritePng(file.bytes);
    if (png) save(file.name.replace(/\.TPS$/i, '') + '.png', png, 'image/png');
    else page.note(file.name + ' is not a sprite file.');
  });
  $('full').addEventListener('click', (e) => {
    e.currentTarget.blur();
    fullScreen();
  });

  // A sprite file as an 8-bit indexed PNG with the screen's palette; the
  // image data is stored without compression.
  function spritePng(bytes) {
    if (bytes.length < 4) return null;
    const w = bytes[0] | (bytes[1] << 8), h = bytes[2] | (bytes[3] << 8);
    if (w < 1 || w > 60 || h < 1 || h > 40) return null;
    const raw = new Uint8Array((w + 1) * h);
    for (let y = 0; y < h; ++y)
      for (let x = 0; x < w; ++x) raw[y * (w + 1) + 1 + x] = bytes[4 + y * w + x] || 0;
    const header = new Uint8Array(13);
    const view = new DataView(header.buffer);
    view.setUint32(0, w);
    view.setUint32(4, h);
    header.set([8, 3, 0, 0, 0], 8);
    return concat([
      new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]),
      chunk('IHDR', header),
      chunk('PLTE', paletteRgb),
      chunk('IDAT', storedZlib(raw)),
      chunk('IEND', new Uint8Array(0)),
    ]);
  }
  function storedZlib(data) {
    const out = [new Uint8Array([0x78, 0x01])];
    for (let at = 0; at < data.length || at === 0; at += 65535) {
      const part = data.subarray(at, at + 65535);
      const last = at + 65535 >= data.length ? 1 : 0;
      out.push(new Uint8Array([last, part.length & 255, part.length >> 8, ~part.length & 255, (~part.length >> 8) & 255]), part);
      if (last) break;
    }
    let a = 1, b = 0;
    for (const byte of data) {
      a = (a + byte) % 65521;
      b = (b + a) % 65521;
    }
    out.push(be32((b << 16) | a));
    return concat(out);
  }
  const crcTable = new Uint32Array(256).map((_, n) => {
    for (let k = 0; k < 8; ++k) n = n & 1 ? 0xedb88320 ^ (n >>> 1) : n >>> 1;
    return n;
  });
  function chunk(type, data) {
    const body = concat([new TextEncoder().encode(type), data]);
    let crc = 0xffffffff;
    for (const byte of body) crc = crcTable[(crc ^ byte) & 255] ^ (crc >>> 8);
    return concat([be32(data.length), body, be32((crc ^ 0xffffffff) >>> 0)]);
  }
  function be32(v) {
    const b = new Uint8Array(4);
    new DataView(b.buffer).setUint32(0, v >>> 0);
    return b;
  }
  function concat(parts) {
    const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const p of parts) {
      out.set(p, at);
      at += p.length;
    }
    return out;
  }

  // ---- leaving ------------------------------------------------------------
  window.addEventListener('beforeunload', (e) => {
    if (!page.changed) return;
    e.preventDefault();
    e.returnValue = '';
  });

  window.addEventListener('resize', layout);
  layout();
  return page;
})();

var Module = typeof Module !== 'undefined' ? Module : {};
Module.print = (text) => orvexPage.console(new TextEncoder().encode(text + '\n'));
Module.printErr = (text) => console.warn(text);
Module.preRun = (Module.preRun || []).concat([
  () => {
    // The folder lives in IndexedDB; every save of the program reaches it
    // through the program's own fsync.
    FS.mkdir('/orvex');
    FS.mount(IDBFS, {}, '/orvex');
    const syncfs = IDBFS.syncfs;
    IDBFS.syncfs = (mount, populate, done) =>
      syncfs(mount, populate, (err) => {
        orvexPage.refreshList();
        done(err);
      });
    addRunDependency('orvex-folder');
    const start = () =>
      FS.syncfs(true, (err) => {
        if (err) orvexPage.note('The browser did not give its storage: files last only until the page is closed.');
        removeRunDependency('orvex-folder');
      });
    // A page writes the whole folder back at each save, so two pages at
    // once would undo each other's saves: the folder is one page's at a
    // time, and a second page waits for the first to close.
    if (!navigator.locks) return start();
    const own = () => {
      orvexPage.note('');
      start();
      return new Promise(() => {});
    };
    navigator.locks.request('orvex-folder', { ifAvailable: true }, (lock) => {
      if (lock) return own();
      orvexPage.note('ORVEX is open in another tab of this browser; it starts here once that tab is closed.');
      navigator.locks.request('orvex-folder', own);
    });
  },
]);
