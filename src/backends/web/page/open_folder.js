// Open folder (where the browser lets a page use a folder of the disk):
// the chosen folder becomes the program's, and is read again each time
// the page is shown again.
import { action } from './actions.js';
import { inTurn } from './changes.js';
import { disk, readDiskOrNote } from './disk.js';
import { folder, isSprite } from './folder.js';
import { refreshList } from './list.js';
import { note } from './notes.js';
import { $ } from './page.js';

if (window.showDirectoryPicker) $('open').hidden = false;
action('open', async () => {
  let handle;
  try {
    handle = await showDirectoryPicker({ id: 'orvex', mode: 'readwrite' });
  } catch (e) {
    if (e.name !== 'AbortError') note('The folder cannot be opened (' + e + ').');
    return;
  }
  await inTurn(async () => {
    if (!disk.handle) {
      FS.mkdir('/disk');
      FS.mount(MEMFS, {}, '/disk');
    }
    for (const name of FS.readdir('/disk')) if (isSprite(name)) FS.unlink('/disk/' + name);
    disk.handle = handle;
    disk.seen.clear();
    folder.path = '/disk';
    FS.chdir(folder.path);
    await readDiskOrNote();
    $('where').textContent = 'Sprites in ' + handle.name;
  });
  refreshList();
});

// Back in the page, the folder as other programs have left it.
function rescan() {
  if (!disk.handle || document.hidden) return;
  inTurn(readDiskOrNote).then(refreshList);
}
document.addEventListener('visibilitychange', rescan);
window.addEventListener('focus', rescan);
