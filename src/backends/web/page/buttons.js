// The panel's buttons on the chosen sprite: Download, Rename, Delete and
// Export PNG; and Record, the session so far.
import { action, download } from './actions.js';
import { changeFolder, copyToPutBack, whyNotKept } from './changes.js';
import { exists, folder, pathOf } from './folder.js';
import { chosenFile, chosenName, folderStillOurs, refreshList } from './list.js';
import { note } from './notes.js';
import { $ } from './page.js';
import { spritePng } from './png_export.js';
import { nameAllowed } from './rules.js';

action('download', async () => {
  const file = chosenFile();
  if (file) download(file.name, file.bytes, 'application/octet-stream');
});

// The session so far, as the script that orvex-replay replays (the
// program writes it as it goes, orvex_web.cpp).
action('record', async () => {
  let script;
  try {
    script = FS.readFile('/tmp/orvex-session.txt');
  } catch {
    note('This session is not being recorded.');
    return;
  }
  download('orvex-session.txt', script, 'text/plain');
});

action('delete', async () => {
  const name = folderStillOurs() && chosenName();
  if (!name || !confirm('Delete ' + name + ' from the folder? This cannot be undone.')) return;
  const err = await changeFolder(() => FS.unlink(pathOf(name)), copyToPutBack(name));
  refreshList();
  note(err ? name + ' is not deleted: ' + whyNotKept(err) : name + ' is deleted.');
});

action('rename', async () => {
  const name = folderStillOurs() && chosenName();
  if (!name) return;
  const typed = prompt('New name for ' + name + ' (LOAD takes names of up to 9 characters):', name.replace(/\.TPS$/i, ''));
  if (typed === null) return;
  const base = typed.replace(/\.tps$/i, '');
  if (!nameAllowed(base)) return note(typed + ' is no name for a sprite file.');
  const to = base + '.TPS';
  if (to === name) return;
  const replaced = exists(to) ? copyToPutBack(to) : null;
  if (replaced && !confirm(to + ' is in the folder already. Replace it with ' + name + '?')) return;
  const from = pathOf(name), into = pathOf(to);
  let err;
  try {
    err = await changeFolder(
      () => FS.rename(from, into),
      () => {
        FS.rename(into, from);
        if (replaced) replaced();
      },
    );
  } catch (e) {
    // A name with '/' is a path, as at LOAD and SAVE, and the folder holds
    // no folders (nor reaches beyond itself): the rename changed nothing.
    return note(name + ' is not renamed: the folder has no folder for ' + typed + '.');
  }
  refreshList();
  if (err) return note(name + ' is not renamed: ' + whyNotKept(err));
  $('files').value = to.slice(to.lastIndexOf('/') + 1);
  note(
    name + ' is now ' + to + '.' +
      (base.length > 9 ? ' Only names of up to 9 characters can be typed at LOAD.' : '') +
      // The program keeps the name it loaded or saved the sprite under.
      (name === folder.openFile ? ' The editor still calls its sprite ' + name.replace(/\.TPS$/i, '') + ': SAVE writes that name unless another is typed.' : ''),
  );
});

action('png', async () => {
  const file = chosenFile();
  if (!file) return;
  const scale = Math.round(Number($('scale').value));
  if (!(scale >= 1 && scale <= 32)) {
    note('The scale is a whole number from 1 to 32.');
    return;
  }
  const png = await spritePng(file.bytes, scale, $('transparent').checked);
  if (png) download(file.name.replace(/\.TPS$/i, '') + '.png', png, 'image/png');
  else note(file.name + ' is not a sprite file.');
});
