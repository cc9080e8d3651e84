// The list of the folder's sprites beside the picture, the one on screen
// marked "open", and the sprite chosen in it.
import { inTurn } from './changes.js';
import { folder, pathOf, sprites } from './folder.js';
import { panelChanged } from './layout.js';
import { note } from './notes.js';
import { page, $ } from './page.js';

// The program's devices say which file the sprite on screen belongs to.
export function markOpenFile(name) {
  folder.openFile = name;
  refreshList();
}

// The list is as tall as its sprites where the panel has room (layout.js);
// an empty one is a line that says so.
export function refreshList() {
  const list = $('files');
  const chosen = list.value;
  const names = sprites();
  list.textContent = '';
  for (const name of names) {
    const option = document.createElement('option');
    option.textContent = name === folder.openFile ? name + '  \u25c2 open' : name;
    option.value = name;
    list.appendChild(option);
  }
  if (names.includes(chosen)) list.value = chosen;
  else if (list.options.length) list.selectedIndex = 0;
  list.hidden = !names.length;
  $('empty').hidden = !!names.length;
  panelChanged();
}

// Frees the folder for another tab, after the changes still to come.
export function giveUpFolder() {
  inTurn(async () => {
    folder.givenUp = true;
    refreshList();
    if (folder.release) folder.release();
  });
}

// True while this tab has the folder; says so when it has not.
export function folderStillOurs() {
  const here = !folder.givenUp && page.exitCode === undefined;
  if (!here) note('ORVEX has ended in this tab: reload the page to use the folder again.');
  return here;
}

export function chosenName() {
  const name = $('files').value;
  if (!name) note('Choose a sprite in the list first.');
  return name;
}
export function chosenFile() {
  const name = chosenName();
  return name ? { name, bytes: FS.readFile(pathOf(name)) } : null;
}
