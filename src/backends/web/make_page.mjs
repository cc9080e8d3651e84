// Writes the editor as one web page: the shell with the favicon, the page's
// script (page/start.js and the modules it imports, bundled by esbuild)
// ahead of the program's (emscripten's) in one element, and the program's wasm
// gzipped in base64, which the page inflates with the browser's own
// DecompressionStream (a third of the size of the wasm in plain base64, and
// so less for the browser to read before the first picture).
//
// node make_page.mjs SHELL PAGE SCRIPT WASM OUT [ICON_DIR]
//   PAGE is the bundled page/start.js; ICON_DIR holds the icon as
//   NNxNN.png (the favicons) and touch-icon.png; without it, no icons.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [shellPath, pagePath, scriptPath, wasmPath, outPath, iconDir] = process.argv.slice(2);
if (!outPath) {
  console.error('usage: node make_page.mjs SHELL PAGE SCRIPT WASM OUT [ICON_DIR]');
  process.exit(2);
}

function fill(text, mark, value) {
  const at = text.indexOf(mark);
  if (at < 0 || text.indexOf(mark, at + 1) >= 0) throw new Error(`${shellPath}: ${mark} must appear once`);
  return text.slice(0, at) + value + text.slice(at + mark.length);
}

const dataUrl = (name) => 'data:image/png;base64,' + fs.readFileSync(path.join(iconDir, name)).toString('base64');
const icons = iconDir
  ? fs
      .readdirSync(iconDir)
      .sort()
      .map((name) => {
        if (/^\d+x\d+\.png$/.test(name)) return `<link rel="icon" type="image/png" sizes="${name.slice(0, -4)}" href="${dataUrl(name)}">\n`;
        if (name === 'touch-icon.png') return `<link rel="apple-touch-icon" href="${dataUrl(name)}">\n`;
        return '';
      })
      .join('')
  : '';
// Neither script can end the element it stands in: their text is the
// compiler's and ours, base64 has no '<'.
// The page's modules are strict as modules are; emscripten's script after
// them stays as it was written.
const script =
  `(() => {\n'use strict';\n${fs.readFileSync(pagePath, 'utf8')}})();\n` + fs.readFileSync(scriptPath, 'utf8');
if (/<\/script/i.test(script)) throw new Error(`${pagePath} or ${scriptPath}: holds "</script"`);
const wasm = zlib.gzipSync(fs.readFileSync(wasmPath), { level: 9 }).toString('base64');

let page = fs.readFileSync(shellPath, 'utf8');
page = fill(page, '{{{ ICON }}}\n', icons);
page = fill(
  page,
  '{{{ SCRIPT }}}',
  `<script type="application/octet-stream" id="wasm">${wasm}</script>\n<script>\n${script}</script>`,
);
fs.writeFileSync(outPath + '.part', page);
fs.renameSync(outPath + '.part', outPath);
