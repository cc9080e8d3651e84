#include "machine/palette.h"

namespace orvex {
namespace {

constexpr uint8_t Expand6(int v) { return static_cast<uint8_t>((v * 255 + 31) / 63); }

constexpr Rgb Dac(int r, int g, int b) { return {Expand6(r), Expand6(g), Expand6(b)}; }

constexpr std::array<Rgb, 256> MakePalette() {
  std::array<Rgb, 256> p{};
  constexpr int basic[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
                                {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) p[i] = Dac(basic[i][0], basic[i][1], basic[i][2]);
  constexpr int grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) p[16 + i] = Dac(grey[i], grey[i], grey[i]);
  // Five levels per channel for each intensity (high, medium, low) and
  // saturation (high, medium, low); the hue walks blue, magenta, red, yellow,
  // green, cyan and back in 24 steps.
  constexpr int levels[3][3][5] = {{{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63}},
                                   {{0, 7, 14, 21, 28}, {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28}},
                                   {{0, 4, 8, 12, 16}, {8, 10, 12, 14, 16}, {11, 12, 13, 15, 16}}};
  int index = 32;
  for (const auto& intensity : levels) {
    for (const auto& l : intensity) {
      for (int h = 0; h < 24; ++h) {
        int step = h % 4;
        int r = 0, g = 0, b = 0;
        switch (h / 4) {
          case 0:
            r = l[step];
            g = l[0];
            b = l[4];
            break;  // blue to magenta
          case 1:
            r = l[4];
            g = l[0];
            b = l[4 - step];
            break;  // magenta to red
          case 2:
            r = l[4];
            g = l[step];
            b = l[0];
            break;  // red to yellow
          case 3:
            r = l[4 - step];
            g = l[4];
            b = l[0];
            break;  // yellow to green
          case 4:
            r = l[0];
            g = l[4];
            b = l[step];
            break;  // green to cyan
          default:
            r = l[0];
            g = l[4 - step];
            b = l[4];
            break;  // cyan to blue
        }
        p[index++] = Dac(r, g, b);
      }
    }
  }
  for (; index < 256; ++index) p[index] = Dac(0, 0, 0);
  return p;
}

}  // namespace

const std::array<Rgb, 256> kDefaultPalette = MakePalette();

}  // namespace orvex
