// The folder at the start: its lock and its database are taken as soon as
// the script runs, while the wasm compiles (emscripten's preInit); its
// files are read in once the program's memory exists (preRun), which the
// file system writes through.
import { folder } from './folder.js';
import { refreshList } from './list.js';
import { standing } from './notes.js';
import { sweep } from './program_files.js';
import { browserStore } from './store.js';
import { wasmStart } from './wasm.js';

let folderReady = null;

// The folder lives in IndexedDB; every save of the program reaches it
// through the program's own fsync (web_sync.cpp).
export function lockAndOpenFolder() {
  FS.mkdir('/orvex');
  FS.mount(IDBFS, {}, '/orvex');
  // Opening the database reads and writes nothing of the folder, so it
  // need not wait for the lock. One that does not open fails the read
  // below, which says so.
  const database = new Promise((opened) => IDBFS.getDB('/orvex', () => opened()));
  folderReady = new Promise((opened) => {
    const start = () => database.then(opened);
    // A page writes the whole folder back at each save, so two pages at
    // once would undo each other's saves: the folder is one page's at a
    // time, and a second page waits for the first to close.
    if (!navigator.locks) return start();
    // Held until the program ends.
    const own = () => {
      if (wasmStart.failure) return;
      standing('');
      start();
      return new Promise((resolve) => {
        folder.release = resolve;
      });
    };
    navigator.locks.request('orvex-folder', { ifAvailable: true }, (lock) => {
      if (lock) return own();
      standing('ORVEX is open in another tab of this browser; it starts here once that tab is closed.');
      navigator.locks.request('orvex-folder', own);
    });
  });
}

// Holds the program's start until the folder is read in.
export function readFolderBeforeStart() {
  addRunDependency('orvex-folder');
  folderReady.then(() =>
    FS.syncfs(true, (err) => {
      if (err) {
        browserStore.usable = false;
        standing('The browser did not give its storage: files last only until the page is closed.');
      }
      sweep();
      refreshList();
      removeRunDependency('orvex-folder');
    }),
  );
}
