// Bytes to and from the wasm's memory, for the calls into the program's code.

// Copies `bytes` into the wasm's memory for the call `use(at)`, and frees
// them after it.
export function withBytes(bytes, use) {
  const at = _malloc(Math.max(1, bytes.length));
  try {
    HEAPU8.set(bytes, at);
    return use(at);
  } finally {
    _free(at);
  }
}

// The text of the NUL-terminated string at `at`.
export function cString(at) {
  let end = at;
  while (HEAPU8[end] !== 0) ++end;
  return new TextDecoder().decode(HEAPU8.subarray(at, end));
}
