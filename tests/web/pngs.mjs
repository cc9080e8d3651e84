// PNGs of every kind a sprite may come from: indexed in the default palette
// and in another, grey, RGB, with alpha, 16-bit, and some that are no
// sprite. libpng writes them, through the tests' tool.
import { readPng, writePng } from './tool.mjs';

// The cases, {name: bytes}; `numbers` is orvex-convert's PNG of a 60 x 40
// sprite of every colour number, in the default palette.
export function pngCases(tool, numbers) {
  const palette = readPng(tool, numbers).palette;
  let seed = 12345;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const other = Buffer.alloc(3 * 40);
  for (let i = 0; i < other.length; ++i) other[i] = random(256);
  const gamma = 15000;
  const png = (description) => writePng(tool, description);
  const cases = {
    // Every colour number, the repeated colours of the palette's end too.
    'numbers.png': numbers,
    // Only the palette's beginning, some of it transparent.
    'start.png': png({ width: 16, height: 16, colourType: 3, palette: palette.subarray(0, 48), transparency: [255, 0, 127, 128],
      samples: (x, y) => [(x + y) % 16] }),
    'other.png': png({ width: 40, height: 30, colourType: 3, palette: other, transparency: [10, 200], samples: () => [random(40)] }),
    'grey.png': png({ width: 30, height: 20, colourType: 0, gamma, samples: () => [random(256)] }),
    'grey16.png': png({ width: 20, height: 10, colourType: 0, depth: 16, samples: () => [random(65536)] }),
    'rgb.png': png({ width: 60, height: 40, colourType: 2, gamma, samples: () => [random(256), random(256), random(256)] }),
    'rgb16.png': png({ width: 12, height: 12, colourType: 2, depth: 16, samples: () => [random(65536), random(65536), random(65536)] }),
    'alpha.png': png({ width: 25, height: 25, colourType: 6, samples: () => [random(256), random(256), random(256), [0, 127, 128, 255][random(4)]] }),
    'greyalpha.png': png({ width: 10, height: 5, colourType: 4, samples: () => [random(256), random(2) * 255] }),
    'empty.png': png({ width: 0, height: 5, colourType: 0, samples: () => [0] }),
    'wide.png': png({ width: 61, height: 10, colourType: 0, samples: () => [0] }),
    'tall.PNG': png({ width: 10, height: 41, colourType: 2, samples: () => [0, 0, 0] }),
    'text.png': Buffer.from('not a picture\n'),
  };
  const cut = png({ width: 8, height: 8, colourType: 2, samples: () => [1, 2, 3] });
  cases['cut.png'] = cut.subarray(0, cut.length - 30);
  return cases;
}
