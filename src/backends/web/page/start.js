// The page around the program, bundled as one script by esbuild: this
// module runs last, ahead of emscripten's script in the same element. It hands emscripten the page's part of the start and
// the program's devices the functions they call on orvexPage.
import { startAppWorker } from './app_worker.js';
import './buttons.js';
import { consoleClear, consoleEnded, consoleWrite } from './console.js';
import { lockAndOpenFolder, readFolderBeforeStart } from './folder_lock.js';
import { waitForInput } from './input_queue.js';
import { keysWanted } from './keys.js';
import { layout } from './layout.js';
import { giveUpFolder, markOpenFile } from './list.js';
import { standing } from './notes.js';
import './open_folder.js';
import { page } from './page.js';
import { present, setGraphicsMode, setPalette } from './picture.js';
import './pointer.js';
import { pointerAt } from './program_pointer.js';
import { syncFile } from './program_files.js';
import { sound } from './speaker.js';
import { endForDriver, stopForDriver } from './stepped_clock.js';
import { testHooks } from './test_hooks.js';
import './touch_screen.js';
import './uploads.js';
import { instantiateWasm } from './wasm.js';

// The program has ended with `code`: the folder is free for another tab.
function ended(code) {
  page.exitCode = code;
  giveUpFolder();
  page.unsaved = false;
  endForDriver();
  consoleEnded(code);
}

// What the program calls on orvexPage, by the file that calls it.
Object.assign(page, {
  // web_devices.cpp
  present, setPalette, setGraphicsMode, consoleWrite, consoleClear, markOpenFile, sound, keysWanted, waitForInput,
  stopForDriver, pointerAt,
  // web_sync.cpp
  syncFile,
  // orvex_web.cpp
  standing, ended,
  test: testHooks,
});
window.orvexPage = page;

startAppWorker();

window.addEventListener('beforeunload', (e) => {
  if (!page.unsaved) return;
  e.preventDefault();
  e.returnValue = '';
});
window.addEventListener('resize', layout);

const Module = (window.Module = window.Module || {});
Module.print = (text) => consoleWrite(new TextEncoder().encode(text + '\n'));
Module.printErr = (text) => console.warn(text);
Module.instantiateWasm = instantiateWasm;
Module.preInit = (Module.preInit || []).concat([
  () => {
    lockAndOpenFolder();
    // The first layout, the longest step of the start, comes once the
    // wasm's compile and the folder's opening are under way, so that they
    // go on beside it.
    layout();
  },
]);
Module.preRun = (Module.preRun || []).concat([readFolderBeforeStart]);
