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
  // The program's folder: the browser's storage, or a folder of the disk.
  let folder = '/orvex';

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
    // A picture that has the whole height beside the panel cannot be larger
    // above it, with less height: no second layout to find that out.
    if (beside.w === Math.floor((devicePixels(height, ratio) * 4) / 3)) return;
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
    // Before the program's first picture there is nothing to draw.
    if (page.frames) paint(true);
    else paintAll = true;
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
  // The note beside the canvas: what the page's latest action has to say,
  // below what holds for the page as a whole.
  const notes = { standing: '', action: '' };
  const showNotes = () => {
    $('note').textContent = [notes.standing, notes.action].filter((t) => t).join('\n');
  };
  page.note = function (text) {
    notes.action = text;
    showNotes();
  };
  page.standing = function (text) {
    notes.standing = text;
    showNotes();
  };
  page.ended = function (code) {
    page.exitCode = code;
    page.giveUpFolder();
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
  // Once the program has ended the folder is free for another tab, and
  // this one neither shows nor changes it.
  let givenUp = false;
  function sprites() {
    if (givenUp) return [];
    try {
      return FS.readdir(folder).filter((n) => isSprite(n) && FS.isFile(FS.stat(folder + '/' + n).mode)).sort();
    } catch (e) {
      return [];
    }
  }
  // A base name no file can have: empty, only dots and blanks, or a path.
  const noName = (base) => base.includes('/') || /^[.\s]*$/.test(base);
  const exists = (name) => {
    try {
      FS.stat(folder + '/' + name);
      return true;
    } catch (e) {
      return false;
    }
  };
  // The sprite on screen belongs to this file of the folder ('' for none).
  let openFile = '';
  page.openFile = function (name) {
    openFile = name;
    page.refreshList();
  };
  page.refreshList = function () {
    const list = $('files');
    const chosen = list.value;
    list.textContent = '';
    for (const name of sprites()) {
      const option = document.createElement('option');
      option.textContent = name === openFile ? name + '  \u25c2 open' : name;
      option.value = name;
      list.appendChild(option);
    }
    if (sprites().includes(chosen)) list.value = chosen;
    else if (list.options.length) list.selectedIndex = 0;
  };
  page.giveUpFolder = function () {
    // After the stores still to come.
    queued(async () => {
      givenUp = true;
      page.refreshList();
      if (page.releaseFolder) page.releaseFolder();
    });
  };
  function folderHere() {
    if (givenUp || page.exitCode !== undefined) page.note('ORVEX has ended in this tab: reload the page to use the folder again.');
    return !givenUp && page.exitCode === undefined;
  }
  function chosenName() {
    const name = $('files').value;
    if (!name) page.note('Choose a sprite in the list first.');
    return name;
  }
  function chosenFile() {
    const name = chosenName();
    return name ? { name, bytes: FS.readFile(folder + '/' + name) } : null;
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

  // The width and height of a sprite file as LOAD checks them, or null.
  function spriteSize(bytes) {
    if (bytes.length < 4) return null;
    const w = bytes[0] | (bytes[1] << 8), h = bytes[2] | (bytes[3] << 8);
    return w >= 1 && w <= 60 && h >= 1 && h <= 40 ? [w, h] : null;
  }

  // ---- the folder's storage -----------------------------------------------
  // The folder is kept in memory and written to IndexedDB whole, one change
  // at a time: a change either reaches the storage completely or is taken
  // back, so the list never shows a sprite that a reload would not find.
  // false once the browser has refused its storage: the folder then lives
  // in memory only, and the page says so.
  page.storage = true;
  let storing = Promise.resolve();
  // Runs `work` (which returns a promise) after every earlier change.
  function queued(work) {
    const run = storing.then(work);
    storing = run.catch(() => {});
    return run;
  }
  const full = (err) => err && err.name === 'QuotaExceededError';
  const fullAdvice = "the browser's storage for this page is full. Make room: delete sprites you no longer need " +
    "(Download them first), or clear other sites' data in the browser's settings; then try again.";

  // Why a change of the folder was not kept, for a note.
  function refused(err) {
    if (disk.handle) return 'the folder ' + disk.handle.name + ' of the disk refused the change (' + err + ').';
    return full(err) ? fullAdvice : "the browser's storage refused the change (" + err + ').';
  }
  const push = () => (disk.handle ? pushDisk() : pushBrowser());

  // Writes the folder's differences to IndexedDB in one transaction;
  // resolves to null or the error. An aborted transaction (the storage is
  // full) reports its error rather than never calling back.
  function pushBrowser() {
    if (!page.storage) return Promise.resolve(null);
    const mount = FS.lookupPath(folder).node.mount;
    return new Promise((resolve) => {
      let settled = false;
      const finish = (err) => {
        if (settled) return;
        settled = true;
        resolve(err || null);
      };
      try {
        IDBFS.getLocalSet(mount, (err, local) => {
          if (err) return finish(err);
          IDBFS.getRemoteSet(mount, (err, remote) => {
            if (err || !remote) return finish(err || new Error('the stored folder cannot be read'));
            const changed = (p) => !remote.entries[p] || remote.entries[p].timestamp.getTime() !== local.entries[p].timestamp.getTime();
            const create = Object.keys(local.entries).filter(changed).sort();
            const remove = Object.keys(remote.entries).filter((p) => !local.entries[p]);
            if (!create.length && !remove.length) return finish(null);
            let transaction = null;
            try {
              transaction = remote.db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
              transaction.oncomplete = () => finish(null);
              transaction.onabort = () => finish(transaction.error || new Error('the browser did not store the folder'));
              const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
              for (const p of create)
                IDBFS.loadLocalEntry(p, (err, entry) => {
                  if (err) throw err;
                  store.put(entry, p);
                });
              for (const p of remove) store.delete(p);
            } catch (e) {
              try {
                if (transaction) transaction.abort();
              } catch (ignored) {}
              finish(e);
            }
          });
        });
      } catch (e) {
        finish(e);
      }
    });
  }

  // ---- a folder of the disk -------------------------------------------------
  // In Chromium the folder may be one of the user's disk (the File System
  // Access API). Its sprite files are read in when it is opened and each
  // time the page is shown again; a change of the folder writes the
  // sprites it changed and removes those it removed. A file the program is
  // still writing (under a temporary name) stays in memory: its sprite
  // reaches the disk when it takes the sprite's name.
  const disk = { handle: null, seen: new Map() };  // name: times of the copy in memory and on disk
  async function readDisk() {
    const found = new Set();
    // (The page's build takes no for await.)
    const entries = disk.handle.entries();
    for (let next = await entries.next(); !next.done; next = await entries.next()) {
      const [name, entry] = next.value;
      if (entry.kind !== 'file' || !isSprite(name)) continue;
      const file = await entry.getFile();
      if (file.size > 65536) continue;
      found.add(name);
      const seen = disk.seen.get(name);
      if (seen && seen.disk === file.lastModified && exists(name)) continue;
      FS.writeFile(folder + '/' + name, new Uint8Array(await file.arrayBuffer()));
      disk.seen.set(name, { memory: FS.stat(folder + '/' + name).mtime.getTime(), disk: file.lastModified });
    }
    for (const name of sprites())
      if (!found.has(name)) {
        FS.unlink(folder + '/' + name);
        disk.seen.delete(name);
      }
  }
  const readDiskOrSay = () => readDisk().catch((e) => page.note('The folder cannot be read (' + e + ').'));
  async function pushDisk() {
    try {
      const names = sprites();
      for (const name of names) {
        const time = FS.stat(folder + '/' + name).mtime.getTime();
        const seen = disk.seen.get(name);
        if (seen && seen.memory === time) continue;
        const entry = await disk.handle.getFileHandle(name, { create: true });
        const writable = await entry.createWritable();
        await writable.write(FS.readFile(folder + '/' + name));
        await writable.close();
        disk.seen.set(name, { memory: time, disk: (await entry.getFile()).lastModified });
      }
      for (const name of [...disk.seen.keys()])
        if (!names.includes(name)) {
          await disk.handle.removeEntry(name).catch((e) => {
            if (e.name !== 'NotFoundError') throw e;
          });
          disk.seen.delete(name);
        }
      return null;
    } catch (e) {
      return e;
    }
  }
  if (window.showDirectoryPicker) $('open').hidden = false;
  action('open', async () => {
    let handle;
    try {
      handle = await showDirectoryPicker({ id: 'orvex', mode: 'readwrite' });
    } catch (e) {
      if (e.name !== 'AbortError') page.note('The folder cannot be opened (' + e + ').');
      return;
    }
    await queued(async () => {
      if (!disk.handle) {
        FS.mkdir('/disk');
        FS.mount(MEMFS, {}, '/disk');
      }
      for (const name of FS.readdir('/disk')) if (isSprite(name)) FS.unlink('/disk/' + name);
      disk.handle = handle;
      disk.seen.clear();
      folder = '/disk';
      FS.chdir(folder);
      await readDiskOrSay();
      $('where').textContent = 'Sprites in ' + handle.name;
    });
    page.refreshList();
  });
  // Back in the page, the folder as other programs have left it.
  function rescan() {
    if (!disk.handle || document.hidden) return;
    queued(readDiskOrSay).then(page.refreshList);
  }
  document.addEventListener('visibilitychange', rescan);
  window.addEventListener('focus', rescan);

  // Files the program writes before they take a sprite's name:
  // .orvex~HOST-PID-N.
  const writing = /^\.orvex~[0-9a-f]{16}-\d+-\d+$/;
  // Such files left by a tab that ended in the middle of a save: with the
  // folder this tab's, nothing writes them any more.
  page.sweep = function () {
    const left = FS.readdir(folder).filter((n) => writing.test(n));
    for (const name of left) FS.unlink(folder + '/' + name);
    if (left.length) queued(push);
  };

  // The program's fsync of the file open as `fd`: 0 when the storage holds
  // it, 1 when the storage is full, 2 when it failed otherwise; the note
  // says what was not kept. A file of the program's own temporary names is
  // a sprite being saved.
  page.syncProgram = function (fd) {
    let inFolder = false;
    try {
      inFolder = FS.getStream(fd).node.mount.mountpoint === folder;
    } catch (e) {}
    if (!inFolder) return Promise.resolve(0);
    return queued(async () => {
      const saving = FS.readdir(folder).some((n) => writing.test(n));
      const err = await push();
      page.refreshList();
      if (!err) {
        page.note('');
        return 0;
      }
      const what = saving ? 'The sprite is not saved' : 'The last save is not kept';
      page.note(what + ': ' + refused(err));
      return full(err) ? 1 : 2;
    });
  };

  // A name for a sprite added as `base`: its own where the folder has none
  // of that name, else one with a number (good, good2, good3; a number at
  // the end counts on), which LOAD can still take where the base name fits.
  function freeName(base) {
    if (!exists(base + '.TPS')) return base + '.TPS';
    const [, head, digits] = base.match(/^(.*?)(\d*)$/);
    const stem = head || base;
    for (let n = head && digits ? Number(digits) + 1 : 2; ; ++n) {
      const fit = base.length > 9 ? stem : stem.slice(0, Math.max(1, 9 - String(n).length));
      if (!exists(fit + n + '.TPS')) return fit + n + '.TPS';
    }
  }

  // Adds a sprite to the folder under a name of its own (nothing is
  // replaced) as one change; on failure the folder is as before, in memory
  // as in the storage. Resolves to { name, err }.
  function addFile(base, bytes) {
    return queued(async () => {
      const name = freeName(base);
      FS.writeFile(folder + '/' + name, bytes);
      const err = await push();
      if (err) FS.unlink(folder + '/' + name);
      return { name, err };
    });
  }
  const sameBytes = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

  // Puts the files in the folder; returns the notes for the user.
  async function upload(files) {
    const notes = [], lost = [];
    let lostWhy = '';
    for (const file of files) {
      const isPng = /\.png$/i.test(file.name);
      const base = file.name.replace(/\.(tps|png)$/i, '');
      if (file.size > (isPng ? 16 << 20 : 65536)) {
        notes.push(file.name + (isPng ? ": more than 16 MiB, too large for a sprite's PNG." : ' is too large for a sprite file.'));
        continue;
      }
      if (noName(base)) {
        notes.push(file.name + ' is no name for a sprite file.');
        continue;
      }
      let bytes;
      try {
        bytes = new Uint8Array(await file.arrayBuffer());
      } catch (e) {
        // A folder dropped, or a file gone since it was picked.
        notes.push(file.name + ' cannot be read (' + e + ').');
        continue;
      }
      if (isPng) {
        const made = await pngSprite(bytes);
        if (made.error) {
          notes.push(file.name + ': ' + made.error + '.');
          continue;
        }
        bytes = made.bytes;
      } else if (!spriteSize(bytes)) {
        notes.push(file.name + ' is no sprite file: LOAD takes files whose first four bytes give 1 to 60 by 1 to 40 pixels.');
        continue;
      }
      const own = base + '.TPS';
      if (exists(own) && sameBytes(FS.readFile(folder + '/' + own), bytes)) {
        notes.push(own + ' is in the folder already.');
        continue;
      }
      const { name, err } = await addFile(base, bytes);
      if (err) {
        lost.push(file.name);
        lostWhy = refused(err);
        continue;
      }
      if (name !== own) notes.push(file.name + ' is kept as ' + name + ', beside the ' + own + ' that was there.');
      if (name.length > 13) notes.push(name + ': only names of up to 9 characters can be typed at LOAD.');
    }
    if (lost.length) notes.push('Not kept: ' + lost.join(', ') + '. ' + lostWhy[0].toUpperCase() + lostWhy.slice(1));
    return notes;
  }

  // Record: the session so far, as the script that orvex-replay replays
  // (the program writes it as it goes, in orvex_web.cpp).
  function recordControl() {
    action('record', async () => {
      let script;
      try {
        script = FS.readFile('/tmp/orvex-session.txt');
      } catch {
        page.note('This session is not being recorded.');
        return;
      }
      save('orvex-session.txt', script, 'text/plain');
    });
  }

  // A button's action on the folder: it replaces the note of the action
  // before, and the tests count it once it is done.
  let actions = 0;
  function action(id, body) {
    $(id).addEventListener('click', async (e) => {
      e.currentTarget.blur();
      page.note('');
      try {
        await body();
      } finally {
        ++actions;
      }
    });
  }
  page.test.actions = () => actions;

  action('download', async () => {
    const file = chosenFile();
    if (file) save(file.name, file.bytes, 'application/octet-stream');
  });
  recordControl();
  $('upload').addEventListener('click', (e) => {
    e.currentTarget.blur();
    $('picker').click();
  });
  // Changes the folder as one step: `apply` changes it in memory, `undo`
  // takes that back where the storage refused it. Resolves to null or the
  // error.
  function change(apply, undo) {
    return queued(async () => {
      apply();
      const err = await push();
      if (err) undo();
      return err;
    });
  }
  // A file as it is, to put back as it was (its time included, so that the
  // storage's copy still counts as the same).
  function keep(name) {
    const path = folder + '/' + name;
    const bytes = FS.readFile(path), time = FS.stat(path).mtime.getTime();
    return () => {
      FS.writeFile(path, bytes);
      FS.utime(path, time, time);
    };
  }

  action('delete', async () => {
    const name = folderHere() && chosenName();
    if (!name || !confirm('Delete ' + name + ' from the folder? This cannot be undone.')) return;
    const err = await change(() => FS.unlink(folder + '/' + name), keep(name));
    page.refreshList();
    page.note(err ? name + ' is not deleted: ' + refused(err) : name + ' is deleted.');
  });
  action('rename', async () => {
    const name = folderHere() && chosenName();
    if (!name) return;
    const typed = prompt('New name for ' + name + ' (LOAD takes names of up to 9 characters):', name.replace(/\.TPS$/i, ''));
    if (typed === null) return;
    const base = typed.replace(/\.tps$/i, '');
    if (noName(base)) return page.note(typed + ' is no name for a sprite file.');
    const to = base + '.TPS';
    if (to === name) return;
    const replaced = exists(to) ? keep(to) : null;
    if (replaced && !confirm(to + ' is in the folder already. Replace it with ' + name + '?')) return;
    const from = folder + '/' + name, into = folder + '/' + to;
    const err = await change(() => FS.rename(from, into), () => {
      FS.rename(into, from);
      if (replaced) replaced();
    });
    page.refreshList();
    if (!err) $('files').value = to;
    if (err) page.note(name + ' is not renamed: ' + refused(err));
    else
      page.note(
        name + ' is now ' + to + '.' +
          (base.length > 9 ? ' Only names of up to 9 characters can be typed at LOAD.' : '') +
          // The program keeps the name it loaded or saved the sprite under.
          (name === openFile ? ' The editor still calls its sprite ' + name.replace(/\.TPS$/i, '') + ': SAVE writes that name unless another is typed.' : ''),
      );
  });

  async function uploadAll(files) {
    page.note('');
    try {
      if (!folderHere()) return;
      const notes = await upload(files);
      page.refreshList();
      page.note(notes.join('\n'));
    } finally {
      ++actions;
    }
  }
  $('picker').addEventListener('change', (e) => {
    const files = [...e.target.files];
    e.target.value = '';
    uploadAll(files);
  });
  // Files dropped anywhere on the page are uploaded.
  window.addEventListener('dragover', (e) => {
    if (!e.dataTransfer || !e.dataTransfer.types.includes('Files')) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
  });
  window.addEventListener('drop', (e) => {
    if (!e.dataTransfer || !e.dataTransfer.files.length) return;
    e.preventDefault();
    uploadAll([...e.dataTransfer.files]);
  });
  page.test.note = () => $('note').textContent;
  action('png', async () => {
    const file = chosenFile();
    if (!file) return;
    const scale = Math.round(Number($('scale').value));
    if (!(scale >= 1 && scale <= 32)) {
      page.note('The scale is a whole number from 1 to 32.');
      return;
    }
    const png = await spritePng(file.bytes, scale, $('transparent').checked);
    if (png) save(file.name.replace(/\.TPS$/i, '') + '.png', png, 'image/png');
    else page.note(file.name + ' is not a sprite file.');
  });
  $('full').addEventListener('click', (e) => {
    e.currentTarget.blur();
    fullScreen();
  });

  // A sprite file as an 8-bit indexed PNG with the screen's palette, as
  // orvex-convert writes it: each pixel a scale x scale block, colour 0
  // transparent when asked.
  async function spritePng(bytes, scale, transparent) {
    const size = spriteSize(bytes);
    if (!size) return null;
    // (The build's optimizer drops `const [w, h] = size`.)
    const w = size[0], h = size[1];
    const W = w * scale, H = h * scale;
    const raw = new Uint8Array((W + 1) * H);
    for (let y = 0; y < H; ++y)
      for (let x = 0; x < W; ++x) raw[y * (W + 1) + 1 + x] = bytes[4 + Math.floor(y / scale) * w + Math.floor(x / scale)] || 0;
    const header = new Uint8Array(13);
    const view = new DataView(header.buffer);
    view.setUint32(0, W);
    view.setUint32(4, H);
    header.set([8, 3, 0, 0, 0], 8);
    return concat([
      pngSignature,
      chunk('IHDR', header),
      chunk('PLTE', paletteRgb),
      ...(transparent ? [chunk('tRNS', new Uint8Array([0]))] : []),
      chunk('IDAT', await zlib(raw)),
      chunk('IEND', new Uint8Array(0)),
    ]);
  }
  // (A browser that runs the page has CompressionStream: it came with the
  // DecompressionStream the page starts with.)
  async function zlib(data) {
    const stream = new Blob([data]).stream().pipeThrough(new CompressionStream('deflate'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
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

  // ---- PNGs to sprites -----------------------------------------------------
  // A PNG becomes a sprite as orvex-convert makes one: the browser decodes
  // the image, the converter's own code (web_png.cpp) picks the colours. An
  // indexed PNG is decoded with a palette whose red is the entry's number,
  // so that its numbers come through whole; colour chunks are left out, so
  // that the browser changes no colour, as the converter does.
  const pngSignature = new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]);
  function pngChunks(bytes) {
    if (bytes.length < 8 || pngSignature.some((v, i) => bytes[i] !== v)) return null;
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const chunks = [];
    for (let at = 8; at + 12 <= bytes.length; ) {
      const length = view.getUint32(at);
      if (at + 12 + length > bytes.length) break;
      const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
      chunks.push({ type, data: bytes.subarray(at + 8, at + 8 + length) });
      at += 12 + length;
      if (type === 'IEND') break;
    }
    return chunks;
  }
  // Resolves to { bytes } of a sprite file or { error }.
  async function pngSprite(bytes) {
    const chunks = pngChunks(bytes);
    if (!chunks) return { error: 'not a PNG file' };
    const header = chunks[0] && chunks[0].type === 'IHDR' && chunks[0].data.length === 13 ? chunks[0].data : null;
    if (!header) return { error: 'damaged PNG (it has no header)' };
    const view = new DataView(header.buffer, header.byteOffset, 13);
    const w = view.getUint32(0), h = view.getUint32(4);
    const size = w + ' x ' + h + ' pixels';
    if (!w || !h) return { error: 'the image is empty (' + size + ')' };
    if (w > 60 || h > 40) return { error: size + ' is too large for a sprite (at most 60 x 40)' };
    const indexed = header[9] === 3;
    const find = (type) => chunks.find((c) => c.type === type);
    const palette = find('PLTE'), alpha = find('tRNS');
    if (indexed && !palette) return { error: 'damaged PNG (it has no palette)' };
    const entries = indexed ? Math.min(256, Math.floor(palette.data.length / 3)) : 0;
    let decodable = [chunks[0]];
    if (indexed) {
      const numbers = new Uint8Array(3 * entries);
      for (let i = 0; i < entries; ++i) numbers.set([i, 255, 0], 3 * i);
      decodable.push({ type: 'PLTE', data: numbers });
    } else if (alpha) decodable.push(alpha);
    decodable = decodable.concat(chunks.filter((c) => c.type === 'IDAT'));
    const png = concat([pngSignature, ...decodable.map((c) => chunk(c.type, c.data)), chunk('IEND', new Uint8Array(0))]);
    let rgba;
    try {
      const picture = await createImageBitmap(new Blob([png], { type: 'image/png' }), { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
      const canvas = document.createElement('canvas');
      canvas.width = w;
      canvas.height = h;
      const context = canvas.getContext('2d');
      context.drawImage(picture, 0, 0);
      rgba = context.getImageData(0, 0, w, h).data;
    } catch (e) {
      return { error: 'damaged PNG (the browser cannot decode it)' };
    }
    let pixels = rgba;
    if (indexed) {
      pixels = new Uint8Array(w * h);
      for (let i = 0; i < w * h; ++i) {
        if (rgba[4 * i + 1] !== 255 || rgba[4 * i + 3] !== 255) return { error: 'damaged PNG (a colour is not in its palette of ' + entries + ')' };
        pixels[i] = rgba[4 * i];
      }
    }
    const rgb = indexed ? palette.data.subarray(0, 3 * entries) : new Uint8Array(0);
    const alphas = indexed && alpha ? alpha.data.subarray(0, 256) : new Uint8Array(0);
    const room = 6 + 8 * 40 * 60;
    const at = _malloc(pixels.length + rgb.length + alphas.length + room);
    try {
      HEAPU8.set(pixels, at);
      HEAPU8.set(rgb, at + pixels.length);
      HEAPU8.set(alphas, at + pixels.length + rgb.length);
      const out = at + pixels.length + rgb.length + alphas.length;
      const length = _orvex_png_sprite(w, h, at, indexed ? 1 : 0, at + pixels.length, entries, at + pixels.length + rgb.length, alphas.length, out);
      return { bytes: HEAPU8.slice(out, out + length) };
    } finally {
      _free(at);
    }
  }

  // ---- installed as an app --------------------------------------------------
  // The page of the app folder (web.sh) names its manifest; its service
  // worker keeps the app's files for use offline. The single file has none.
  if (document.querySelector('link[rel="manifest"]') && navigator.serviceWorker && /^https?:$/.test(location.protocol))
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('ORVEX will not start offline: ' + e));

  // ---- leaving ------------------------------------------------------------
  window.addEventListener('beforeunload', (e) => {
    if (!page.changed) return;
    e.preventDefault();
    e.returnValue = '';
  });

  window.addEventListener('resize', layout);
  // The first layout, the longest step of the start, comes once the wasm's
  // compile and the folder's opening are under way (preInit below), so
  // that they go on beside it.
  page.layout = layout;
  return page;
})();

var Module = typeof Module !== 'undefined' ? Module : {};
Module.print = (text) => orvexPage.console(new TextEncoder().encode(text + '\n'));
Module.printErr = (text) => console.warn(text);
// Browsers of 2025 on decode base64 themselves, the rest byte by byte.
function fromBase64(text) {
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
  const bytes = atob(text);
  const out = new Uint8Array(bytes.length);
  for (let i = 0; i < bytes.length; ++i) out[i] = bytes.charCodeAt(i);
  return out;
}
// Where the wasm does not compile, the page says why and gives up the
// folder, or never takes it.
let cannotStart = '';
// The wasm stands in the page, gzipped in base64 (make_page.mjs): it is
// inflated as it compiles.
Module.instantiateWasm = (imports, receive) => {
  const failed = (e) => {
    cannotStart = 'ORVEX cannot start in this browser: ' + e;
    orvexPage.standing(cannotStart);
    orvexPage.giveUpFolder();
  };
  if (typeof DecompressionStream === 'undefined' || !WebAssembly.instantiateStreaming) {
    failed('it lacks DecompressionStream or WebAssembly.instantiateStreaming (browsers of 2023 on have them).');
    return {};
  }
  const gzipped = fromBase64(document.getElementById('wasm').textContent);
  const wasm = new Blob([gzipped]).stream().pipeThrough(new DecompressionStream('gzip'));
  WebAssembly.instantiateStreaming(new Response(wasm, { headers: { 'Content-Type': 'application/wasm' } }), imports).then(
    (result) => receive(result.instance, result.module),
    failed,
  );
  return {};
};
// The folder's lock and its database are taken as soon as the script runs,
// while the wasm compiles (preInit); its files are read in once the
// program's memory exists (preRun), which the file system writes through.
let folderOpen = null;
Module.preInit = (Module.preInit || []).concat([
  () => {
    // The folder lives in IndexedDB; every save of the program reaches it
    // through the program's own fsync (web_sync.cpp).
    FS.mkdir('/orvex');
    FS.mount(IDBFS, {}, '/orvex');
    // Opening the database reads and writes nothing of the folder, so it
    // need not wait for the lock. One that does not open fails the read
    // below, which says so.
    const database = new Promise((opened) => IDBFS.getDB('/orvex', () => opened()));
    folderOpen = new Promise((opened) => {
      const start = () => database.then(opened);
      // A page writes the whole folder back at each save, so two pages at
      // once would undo each other's saves: the folder is one page's at a
      // time, and a second page waits for the first to close.
      if (!navigator.locks) return start();
      // Held until the program ends.
      const own = () => {
        if (cannotStart) return;
        orvexPage.standing('');
        start();
        return new Promise((resolve) => {
          orvexPage.releaseFolder = resolve;
        });
      };
      navigator.locks.request('orvex-folder', { ifAvailable: true }, (lock) => {
        if (lock) return own();
        orvexPage.standing('ORVEX is open in another tab of this browser; it starts here once that tab is closed.');
        navigator.locks.request('orvex-folder', own);
      });
    });
    orvexPage.layout();
  },
]);
Module.preRun = (Module.preRun || []).concat([
  () => {
    addRunDependency('orvex-folder');
    folderOpen.then(() =>
      FS.syncfs(true, (err) => {
        if (err) {
          orvexPage.storage = false;
          orvexPage.standing('The browser did not give its storage: files last only until the page is closed.');
        }
        orvexPage.sweep();
        orvexPage.refreshList();
        removeRunDependency('orvex-folder');
      }),
    );
  },
]);
