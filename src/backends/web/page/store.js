// The browser's storage of the folder: IndexedDB, through emscripten's
// IDBFS, written whole.
import { folder } from './folder.js';

// usable is false once the browser has refused its storage: the folder
// then lives in memory only, and the page says so.
export const browserStore = { usable: true };

export const storeFull = (err) => err && err.name === 'QuotaExceededError';
export const fullAdvice =
  "the browser's storage for this page is full. Make room: delete sprites you no longer need " +
  "(Download them first), or clear other sites' data in the browser's settings; then try again.";

// Writes the folder's differences to IndexedDB in one transaction;
// resolves to null or the error. An aborted transaction (the storage is
// full) reports its error rather than never calling back.
export function storeInBrowser() {
  if (!browserStore.usable) return Promise.resolve(null);
  const mount = FS.lookupPath(folder.path).node.mount;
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
