// The program's own writes to the folder: its fsync, which keeps the
// folder in its storage, and the temporary files of its saves.
import { inTurn, storeFolder, whyNotKept } from './changes.js';
import { folder, pathOf } from './folder.js';
import { refreshList } from './list.js';
import { note } from './notes.js';
import { askForLastingStorage } from './persist.js';
import { storeFull } from './store.js';

// Files the program writes before they take a sprite's name:
// .orvex~HOST-PID-N.
const writing = /^\.orvex~[0-9a-f]{16}-\d+-\d+$/;

// Removes such files left by a tab that ended in the middle of a save:
// with the folder this tab's, nothing writes them any more.
export function sweep() {
  const left = FS.readdir(folder.path).filter((n) => writing.test(n));
  for (const name of left) FS.unlink(pathOf(name));
  if (left.length) inTurn(storeFolder);
}

// The program's fsync of the file open as `fd` (web_sync.cpp): 0 when the
// storage holds it, 1 when the storage is full, 2 when it failed
// otherwise; the note says what was not kept. A file of the program's own
// temporary names is a sprite being saved.
export function syncFile(fd) {
  let inFolder = false;
  try {
    inFolder = FS.getStream(fd).node.mount.mountpoint === folder.path;
  } catch (e) {}
  if (!inFolder) return Promise.resolve(0);
  return inTurn(async () => {
    const saving = FS.readdir(folder.path).some((n) => writing.test(n));
    if (saving) askForLastingStorage();
    const err = await storeFolder();
    refreshList();
    if (!err) {
      note('');
      return 0;
    }
    const what = saving ? 'The sprite is not saved' : 'The last save is not kept';
    note(what + ': ' + whyNotKept(err));
    return storeFull(err) ? 1 : 2;
  });
}
