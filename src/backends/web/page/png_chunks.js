// The pieces of a PNG file: its signature, its chunks, and zlib's deflate
// (a browser that runs the page has CompressionStream: it came with the
// DecompressionStream the page starts with).
export const pngSignature = new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]);

const crcTable = new Uint32Array(256).map((_, n) => {
  for (let k = 0; k < 8; ++k) n = n & 1 ? 0xedb88320 ^ (n >>> 1) : n >>> 1;
  return n;
});

// The chunk of `type` holding `data`, its length and CRC around it.
export function chunk(type, data) {
  const body = concat([new TextEncoder().encode(type), data]);
  let crc = 0xffffffff;
  for (const byte of body) crc = crcTable[(crc ^ byte) & 255] ^ (crc >>> 8);
  return concat([be32(data.length), body, be32((crc ^ 0xffffffff) >>> 0)]);
}

function be32(v) {
  const b = new Uint8Array(4);
  new DataView(b.buffer).setUint32(0, v >>> 0);
  return b;
}

export function concat(parts) {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

export async function deflate(data) {
  const stream = new Blob([data]).stream().pipeThrough(new CompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}
