// The browser may clear a page's storage when it runs short of room, unless
// it made the storage lasting. The page asks for that at the first SAVE or
// upload into the browser's storage, and says so where the browser refuses.
import { disk } from './disk.js';
import { storageNote } from './notes.js';
import { browserStore } from './store.js';

let asked = false;
export function askForLastingStorage() {
  if (asked || disk.handle || !browserStore.usable || !navigator.storage || !navigator.storage.persist) return;
  asked = true;
  navigator.storage
    .persisted()
    .then((already) => already || navigator.storage.persist())
    .then(
      (granted) => {
        if (!granted)
          storageNote('The browser may clear the sprites here when it runs short of room: Download the ones to keep.');
      },
      () => {},
    );
}
