// Changes of the folder, one at a time: the folder is kept in memory and
// written to its storage (the browser's or the disk's) after each change,
// which either reaches the storage completely or is taken back, so the
// list never shows a sprite that a reload would not find.
import { disk, storeOnDisk } from './disk.js';
import { pathOf } from './folder.js';
import { fullAdvice, storeFull, storeInBrowser } from './store.js';

let storing = Promise.resolve();
// Runs `work` (which returns a promise) after every earlier change.
export function inTurn(work) {
  const run = storing.then(work);
  storing = run.catch(() => {});
  return run;
}

// Writes the folder to its storage; resolves to null or the error.
export const storeFolder = () => (disk.handle ? storeOnDisk() : storeInBrowser());

// Why a change of the folder was not kept, for a note.
export function whyNotKept(err) {
  if (disk.handle) return 'the folder ' + disk.handle.name + ' of the disk refused the change (' + err + ').';
  return storeFull(err) ? fullAdvice : "the browser's storage refused the change (" + err + ').';
}

// Changes the folder as one step: `apply` changes it in memory, `undo`
// takes that back where the storage refused it. Resolves to null or the
// error.
export function changeFolder(apply, undo) {
  return inTurn(async () => {
    apply();
    const err = await storeFolder();
    if (err) undo();
    return err;
  });
}

// A file as it is, to put back as it was (its time included, so that the
// storage's copy still counts as the same).
export function copyToPutBack(name) {
  const path = pathOf(name);
  const bytes = FS.readFile(path), time = FS.stat(path).mtime.getTime();
  return () => {
    FS.writeFile(path, bytes);
    FS.utime(path, time, time);
  };
}
