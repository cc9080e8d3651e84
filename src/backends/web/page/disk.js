// A folder of the disk (in Chromium, through the File System Access API),
// kept in memory at /disk. Its sprite files are read in when it is opened
// and each time the page is shown again; a change of the folder writes the
// sprites it changed and removes those it removed. A file the program is
// still writing (under a temporary name) stays in memory: its sprite
// reaches the disk when it takes the sprite's name.
import { exists, isSprite, pathOf, sprites } from './folder.js';
import { note } from './notes.js';

// seen: name to the times of its copy in memory and on disk.
export const disk = { handle: null, seen: new Map() };

async function readFromDisk() {
  const found = new Set();
  for await (const [name, entry] of disk.handle.entries()) {
    if (entry.kind !== 'file' || !isSprite(name)) continue;
    const file = await entry.getFile();
    if (file.size > 65536) continue;
    found.add(name);
    const seen = disk.seen.get(name);
    if (seen && seen.disk === file.lastModified && exists(name)) continue;
    FS.writeFile(pathOf(name), new Uint8Array(await file.arrayBuffer()));
    disk.seen.set(name, { memory: FS.stat(pathOf(name)).mtime.getTime(), disk: file.lastModified });
  }
  for (const name of sprites())
    if (!found.has(name)) {
      FS.unlink(pathOf(name));
      disk.seen.delete(name);
    }
}
export const readDiskOrNote = () => readFromDisk().catch((e) => note('The folder cannot be read (' + e + ').'));

// Writes the folder's changes to the disk; resolves to null or the error.
export async function storeOnDisk() {
  try {
    const names = sprites();
    for (const name of names) {
      const time = FS.stat(pathOf(name)).mtime.getTime();
      const seen = disk.seen.get(name);
      if (seen && seen.memory === time) continue;
      const entry = await disk.handle.getFileHandle(name, { create: true });
      const writable = await entry.createWritable();
      await writable.write(FS.readFile(pathOf(name)));
      await writable.close();
      disk.seen.set(name, { memory: time, disk: (await entry.getFile()).lastModified });
    }
    for (const name of [...disk.seen.keys()])
      if (!names.includes(name)) {
        await disk.handle.removeEntry(name).catch((e) => {
          if (e.name !== 'NotFoundError') throw e;
        });
        disk.seen.delete(name);
      }
    return null;
  } catch (e) {
    return e;
  }
}
