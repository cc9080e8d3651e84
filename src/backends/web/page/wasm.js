// The program's wasm stands in the page, gzipped in base64 (make_page.mjs):
// it is inflated as it compiles. Where it does not compile, the page says
// why and gives up the folder, or never takes it.
import { giveUpFolder } from './list.js';
import { standing } from './notes.js';

// Why the program cannot start, '' while it can.
export const wasmStart = { failure: '' };

// Browsers of 2025 on decode base64 themselves, the rest byte by byte.
function fromBase64(text) {
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
  const bytes = atob(text);
  const out = new Uint8Array(bytes.length);
  for (let i = 0; i < bytes.length; ++i) out[i] = bytes.charCodeAt(i);
  return out;
}

// emscripten's Module.instantiateWasm.
export function instantiateWasm(imports, receive) {
  const cannotStart = (e) => {
    wasmStart.failure = 'ORVEX cannot start in this browser: ' + e;
    standing(wasmStart.failure);
    giveUpFolder();
  };
  if (typeof DecompressionStream === 'undefined' || !WebAssembly.instantiateStreaming) {
    cannotStart('it lacks DecompressionStream or WebAssembly.instantiateStreaming (browsers of 2023 on have them).');
    return {};
  }
  const gzipped = fromBase64(document.getElementById('wasm').textContent);
  const wasm = new Blob([gzipped]).stream().pipeThrough(new DecompressionStream('gzip'));
  WebAssembly.instantiateStreaming(new Response(wasm, { headers: { 'Content-Type': 'application/wasm' } }), imports).then(
    (result) => receive(result.instance, result.module),
    cannotStart,
  );
  return {};
}
