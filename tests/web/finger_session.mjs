// A whole session by finger alone, on the page's live clock: GO, NEW with
// the size picker aimed slowly, DRAW strokes in colours of two banks (one
// with the on-screen Left held), FILL, an EXIT cancelled with two fingers,
// SAVE cancelled with the on-screen Right, SAVE under a name typed as an
// on-screen keyboard types (text put in, a word composed, Backspace, the
// on-screen Esc and Enter), NEW chosen where the finger lifts, LOAD of that
// name from the list, EXIT.
// Each question first takes a long press, a palm and a second finger, which
// answer nothing. After each step the page shows what orvex-replay shows
// for the same clicks, and the session ends with the same file.
import fs from 'node:fs';
import path from 'node:path';

import { Fingers } from './fingers.mjs';
import { PageDriver } from './page_driver.mjs';
import { differentPixels, runReplay } from './replay.mjs';
import { readPng } from './tool.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The pointer as the fingers drive it: as a touchpad's (aimed by swipes,
// a tap clicks where it is), or under the finger (a tap clicks where the
// finger is). Each returns the script lines of what it did.
function pointerBy(fingers, touchpad) {
  return {
    async click(at) {
      if (touchpad) {
        await fingers.aim(at);
        await fingers.tap();
      } else await fingers.tap(fingers.over(at));
      return [`click ${at[0]} ${at[1]}`];
    },
    // A finger that rests and then goes the way: DRAW paints.
    async drag(way) {
      if (touchpad) await fingers.aim(way[0]);
      const seen = touchpad ? await fingers.restAndGo(way.slice(1)) : await fingers.restAndGoUnder(way);
      const [[x, y], ...rest] = seen;
      return [`move ${x} ${y}`, 'press left', ...rest.map(([rx, ry]) => `wait 10\nmove ${rx} ${ry}`), 'wait 10', 'release left'];
    },
    // The on-screen Left held while a finger swipes the way: DRAW paints.
    async padDrag(way) {
      if (touchpad) await fingers.aim(way[0]);
      const seen = await fingers.holding('#left', () =>
        touchpad ? fingers.restAndGo(way.slice(1), false) : fingers.restAndGoUnder(way, false));
      const [[x, y], ...rest] = seen;
      return [`move ${x} ${y}`, 'press left', ...rest.map(([rx, ry]) => `wait 10\nmove ${rx} ${ry}`), 'wait 10', 'release left'];
    },
    // A finger that rests, aims and lifts: where the program keeps the
    // pointer to a choice, it chooses there. Under the finger, the finger
    // lands on `from` first.
    async chooseOnLift(from, at) {
      const seen = touchpad ? (await fingers.restAndGo([at])).slice(1) : await fingers.restAndGoUnder([from, at]);
      return [...seen.map(([x, y]) => `wait 10\nmove ${x} ${y}`), 'wait 10', `click ${at[0]} ${at[1]}`];
    },
    // Touches that are no answer: each leaves the picture as it was, but
    // that under the finger the pointer goes where the first finger lands,
    // kept to the choice.
    async noAnswers(same, where) {
      const away = [160, 40];
      for (const [what, touch] of [['a long press', 'longPress'], ['a palm', 'palm'], ['a second finger', 'secondFinger']]) {
        await fingers[touch](fingers.over(away));
        await same(!touchpad && touch !== 'palm' ? [`move ${away[0]} ${away[1]}`] : [], `${where}: ${what}`);
      }
    },
  };
}

// Plays the session on a new page of `browser` at `viewport`; `touchpad`
// false drives the pointer under the finger.
export async function fingerSession({ browser, url, replay, tool, check }, viewport, touchpad) {
  const driver = await PageDriver.open(browser, url, 'chromium', viewport);
  await driver.page.waitForFunction(() => orvexPage.test.frames() > 0);
  if ((await driver.page.$eval('#touchpad', (e) => e.checked)) !== touchpad) {
    const f = await Fingers.on(driver);
    await f.tapOnPanel('#pointing');
    await f.close();
  }
  check((await driver.page.$eval('#touchpad', (e) => e.checked)) === touchpad, `the pointer's switch is ${touchpad ? 'on' : 'off'}`);
  // The page remembers the switch.
  await driver.page.reload();
  await driver.page.waitForFunction(() => typeof orvexPage !== 'undefined' && orvexPage.test.frames() > 0);
  check((await driver.page.$eval('#touchpad', (e) => e.checked)) === touchpad, `after a reload the pointer's switch is ${touchpad ? 'on' : 'off'}`);
  const fingers = await Fingers.on(driver);
  const pointer = pointerBy(fingers, touchpad);
  const lines = ['wait 10'];
  let views = 0;
  // The page's picture is the replay's of the lines so far, once the page
  // has caught up.
  const same = async (more, what) => {
    lines.push(...more);
    const script = [...lines, 'wait 1500', 'view now.png', ''].join('\n');
    const replayed = runReplay(replay, script);
    const shot = readPng(tool, path.join(replayed.dir, 'now.png'));
    let differ = -1;
    for (let tries = 0; tries < 100 && differ !== 0; ++tries) {
      if (tries) await sleep(50);
      differ = differentPixels(Buffer.from(await driver.page.evaluate(() => orvexPage.test.picture()), 'base64'), shot);
    }
    ++views;
    check(differ === 0, `${what}: ${differ} pixels differ from orvex-replay's`);
    lines.push('wait 1500');
    return replayed;
  };
  const step = async (what, body) => same(await body(), what);

  await step('GO', async () => pointer.click(await fingers.pointer()));
  await step('NEW', () => pointer.click([299, 153]));
  await pointer.noAnswers(same, 'the size picker');
  await step('the size picker, aimed slowly', () => pointer.click([149, 144]));
  await step('a bank', () => pointer.click([100, 7]));
  await step('a colour', () => pointer.click([70, 23]));
  await step('a DRAW stroke', () => pointer.drag([[40, 60], [80, 60], [80, 90]]));
  await step('a colour of another bank', async () => [...(await pointer.click([180, 7])), 'wait 500', ...(await pointer.click([150, 23]))]);
  await step('another DRAW stroke', () => pointer.drag([[120, 110], [60, 130]]));
  await step('a DRAW stroke with the on-screen Left held', () => pointer.padDrag([[150, 60], [150, 90]]));
  await step('FILL', async () => [...(await pointer.click([299, 166])), 'wait 500', ...(await pointer.click([20, 150]))]);
  await step('EXIT', () => pointer.click([262, 140]));
  await pointer.noAnswers(same, 'EXIT\'s question');
  await step('EXIT cancelled by two fingers', async () => {
    await fingers.twoFingerTap();
    return ['press right', 'wait 50', 'release right'];
  });
  await step('SAVE', () => pointer.click([262, 153]));
  await step('SAVE cancelled by the on-screen Right', async () => {
    await fingers.holding('#right', async () => {});
    return ['press right', 'wait 50', 'release right'];
  });
  await step('SAVE again', () => pointer.click([262, 153]));
  await pointer.noAnswers(same, 'SAVE\'s question');
  await step('Yes', () => pointer.click([262, 120]));
  // The prompt's field has the focus, for the on-screen keyboard.
  const field = await driver.page.evaluate(() => {
    const e = document.activeElement;
    return { id: e.id, inputMode: e.inputMode, enterKeyHint: e.enterKeyHint };
  });
  check(field.id === 'typing' && field.inputMode === 'text' && field.enterKeyHint === 'done', `the focus at the prompt: ${JSON.stringify(field)}`);
  await step('a name typed by an on-screen keyboard, Esc on the screen', async () => {
    await fingers.cdp.send('Input.insertText', { text: 'Q' });
    await fingers.tapOn('#esc');
    await fingers.cdp.send('Input.insertText', { text: 'KE' });
    await fingers.cdp.send('Input.imeSetComposition', { text: 'E', selectionStart: 1, selectionEnd: 1 });
    await fingers.cdp.send('Input.imeSetComposition', { text: 'EP', selectionStart: 2, selectionEnd: 2 });
    await fingers.cdp.send('Input.insertText', { text: 'EP' });
    await fingers.cdp.send('Input.insertText', { text: 'X' });
    await driver.page.evaluate(() => document.execCommand('delete'));
    await fingers.settled();
    return ['type Q', 'key esc', 'type KEEP', 'type X', 'key backspace'];
  });
  const shown = await driver.page.$eval('#typing', (e) => e.value);
  check(shown.trim() === '', `the field holds ${JSON.stringify(shown)}`);
  await step('Enter on the screen', async () => {
    await fingers.tapOn('#enter');
    return ['key enter'];
  });
  check(!(await driver.page.evaluate(() => document.activeElement.id === 'typing')), 'the field lets the focus go after the prompt');
  // The browser of the tests does not make the storage lasting.
  const storage = await driver.page.$eval('#storage', (e) => e.textContent);
  check(/may clear the sprites/.test(storage), `after the first SAVE, the note on the storage: ${JSON.stringify(storage)}`);
  await step('NEW', () => pointer.click([299, 153]));
  await step('the size picker, chosen where the finger lifts', () => pointer.chooseOnLift([150, 100], [120, 115]));
  // The list's sprite, then LOAD: the prompt offers its name.
  await fingers.tapOnPanel('#files option[value="KEEP.TPS"]');
  await step('LOAD', () => pointer.click([299, 140]));
  check(await driver.page.$eval('#name', (e) => !e.hidden && e.textContent === 'Type KEEP'), 'the prompt offers the chosen name');
  await step('the chosen name, Enter', async () => {
    await fingers.tapOn('#name');
    await fingers.tapOn('#enter');
    return ['key esc', 'type KEEP', 'key enter'];
  });
  const files = (await driver.state()).files;
  const kept = files.includes('KEEP.TPS') && (await driver.file('KEEP.TPS'));
  lines.push(...(await pointer.click([262, 140])), 'wait 1000', '');
  const replayed = runReplay(replay, lines.join('\n'));
  await driver.page.waitForFunction(() => orvexPage.exitCode !== undefined, { timeout: 30000 });
  const state = await driver.state();
  check(state.exit === replayed.exit, `EXIT: exit ${state.exit} against ${replayed.exit}`);
  check(JSON.stringify(files) === '["KEEP.TPS"]', `the folder holds ${files}`);
  check(kept && kept.equals(fs.readFileSync(path.join(replayed.dir, 'KEEP.TPS'))), 'KEEP.TPS is orvex-replay\'s');
  check((await driver.page.evaluate(() => visualViewport.scale)) === 1, 'the page is not zoomed');
  check(driver.errors.length === 0, `page errors ${driver.errors}`);
  await fingers.close();
  await driver.page.close();
  return views;
}
