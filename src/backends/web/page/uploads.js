// Upload (the button, or files dropped anywhere on the page): sprite files
// and PNGs from the disk become sprites of the folder. Nothing is replaced:
// a name the folder has already is kept with a number.
import { runAction } from './actions.js';
import { inTurn, storeFolder, whyNotKept } from './changes.js';
import { exists, pathOf } from './folder.js';
import { folderStillOurs, refreshList } from './list.js';
import { note } from './notes.js';
import { askForLastingStorage } from './persist.js';
import { $ } from './page.js';
import { pngSprite } from './png_import.js';
import { largestSprite, nameAllowed, spriteSize } from './rules.js';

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

// Adds a sprite to the folder under a name of its own as one change; on
// failure the folder is as before, in memory as in the storage. Resolves
// to { name, err }.
function addSprite(base, bytes) {
  return inTurn(async () => {
    const name = freeName(base);
    FS.writeFile(pathOf(name), bytes);
    const err = await storeFolder();
    if (err) FS.unlink(pathOf(name));
    return { name, err };
  });
}
const sameBytes = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

// The sprite file of an uploaded file, or { note } why there is none.
async function spriteOf(file, isPng) {
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (e) {
    // A folder dropped, or a file gone since it was picked.
    return { note: file.name + ' cannot be read (' + e + ').' };
  }
  if (isPng) {
    const made = await pngSprite(bytes);
    return made.error ? { note: file.name + ': ' + made.error + '.' } : made;
  }
  if (spriteSize(bytes)) return { bytes };
  const { w, h } = largestSprite();
  return { note: file.name + ' is no sprite file: LOAD takes files whose first four bytes give 1 to ' + w + ' by 1 to ' + h + ' pixels.' };
}

// Puts the files in the folder; returns the notes for the user.
async function uploadFiles(files) {
  const notes = [], lost = [];
  let lostWhy = '';
  for (const file of files) {
    const isPng = /\.png$/i.test(file.name);
    const base = file.name.replace(/\.(tps|png)$/i, '');
    if (file.size > (isPng ? 16 << 20 : 65536)) {
      notes.push(file.name + (isPng ? ": more than 16 MiB, too large for a sprite's PNG." : ' is too large for a sprite file.'));
      continue;
    }
    if (!nameAllowed(base)) {
      notes.push(file.name + ' is no name for a sprite file.');
      continue;
    }
    const sprite = await spriteOf(file, isPng);
    if (sprite.note) {
      notes.push(sprite.note);
      continue;
    }
    const own = base + '.TPS';
    if (exists(own) && sameBytes(FS.readFile(pathOf(own)), sprite.bytes)) {
      notes.push(own + ' is in the folder already.');
      continue;
    }
    const { name, err } = await addSprite(base, sprite.bytes);
    if (err) {
      lost.push(file.name);
      lostWhy = whyNotKept(err);
      continue;
    }
    if (name !== own) notes.push(file.name + ' is kept as ' + name + ', beside the ' + own + ' that was there.');
    if (name.length > 13) notes.push(name + ': only names of up to 9 characters can be typed at LOAD.');
  }
  if (lost.length) notes.push('Not kept: ' + lost.join(', ') + '. ' + lostWhy[0].toUpperCase() + lostWhy.slice(1));
  return notes;
}

function uploadAsAction(files) {
  return runAction(async () => {
    if (!folderStillOurs()) return;
    askForLastingStorage();
    const notes = await uploadFiles(files);
    refreshList();
    note(notes.join('\n'));
  });
}

$('upload').addEventListener('click', (e) => {
  e.currentTarget.blur();
  $('picker').click();
});
$('picker').addEventListener('change', (e) => {
  const files = [...e.target.files];
  e.target.value = '';
  uploadAsAction(files);
});
window.addEventListener('dragover', (e) => {
  if (!e.dataTransfer || !e.dataTransfer.types.includes('Files')) return;
  e.preventDefault();
  e.dataTransfer.dropEffect = 'copy';
});
window.addEventListener('drop', (e) => {
  if (!e.dataTransfer || !e.dataTransfer.files.length) return;
  e.preventDefault();
  uploadAsAction([...e.dataTransfer.files]);
});
