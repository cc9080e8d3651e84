// The program's folder, the one of LOAD and SAVE: the browser's storage
// mounted at /orvex, or a folder of the disk (disk.js) at /disk.
export const folder = {
  path: '/orvex',
  // Once the program has ended the folder is free for another tab, and
  // this one neither shows nor changes it.
  givenUp: false,
  // The file of the folder the sprite on screen belongs to, '' for none.
  openFile: '',
  // Lets another tab have the folder (folder_lock.js); null before.
  release: null,
};

export const isSprite = (name) => /\.TPS$/i.test(name);
export const pathOf = (name) => folder.path + '/' + name;

// The folder's sprite files, sorted.
export function sprites() {
  if (folder.givenUp) return [];
  try {
    return FS.readdir(folder.path).filter((n) => isSprite(n) && FS.isFile(FS.stat(pathOf(n)).mode)).sort();
  } catch (e) {
    return [];
  }
}

export function exists(name) {
  try {
    FS.stat(pathOf(name));
    return true;
  } catch (e) {
    return false;
  }
}
