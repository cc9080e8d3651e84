/*
 * Checks that FlipVertical and FlopHorizontal mirror the sprite in place by swapping pairs of
 * pixels. Each case paints a pattern that depends on position, runs one of the two, and compares
 * both the picture and the recorded plots, then runs it again to get the pattern back. The pointer
 * has to be hidden while pixels are written and visible afterwards.
 */
#include "tools/flip.h"

#include <gtest/gtest.h>

#include "tools/sprite_fixture.h"

namespace orvex {
namespace {

using Cells = std::vector<std::pair<int, int>>;

// Every pixel a colour of its own position, so any misplaced one shows.
int Colour(int i, int j) { return 16 + (i * 7 + j * 3) % 200; }

TEST(FlipAndFlop, MirrorPairByPairFromTheOutsideIn) {
  // clang-format off
  struct Case {
    const char* name;
    int16_t w, h;
    bool flip;         // else flop
    Cells firstPlots;  // the first writes, far pixel before near
  } cases[] = {
      {"flip of height 1 rewrites nothing", 4, 1, true, {}},
      {"flop of width 1 rewrites nothing", 1, 4, false, {}},
      {"flip of height 5: rows 0 and 4, then 1 and 3", 3, 5, true,
       {{0, 4}, {0, 0}, {1, 4}, {1, 0}, {2, 4}, {2, 0}, {0, 3}, {0, 1}, {1, 3}, {1, 1}, {2, 3}, {2, 1}}},
      {"flop of width 6: columns 0 and 5, 1 and 4, 2 and 3", 6, 2, false,
       {{5, 0}, {0, 0}, {5, 1}, {0, 1}, {4, 0}, {1, 0}, {4, 1}, {1, 1}, {3, 0}, {2, 0}, {3, 1}, {2, 1}}},
      {"flip of the largest sprite", 60, 40, true, {{0, 39}, {0, 0}, {1, 39}, {1, 0}}},
      {"flop of the largest sprite", 60, 40, false, {{59, 0}, {0, 0}, {59, 1}, {0, 1}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::SpriteOnCanvas k(c.w, c.h);
    for (int j = 0; j < c.h; ++j)
      for (int i = 0; i < c.w; ++i)
        PlotCell(k.program, static_cast<int16_t>(i), static_cast<int16_t>(j), static_cast<uint16_t>(Colour(i, j)));
    // The fixture took its snapshot of an empty sprite and has been recording since, so the
    // painting above must become the new starting point and its plots be dropped.
    k.before = k.program.screen().pixels;
    k.plots.clear();
    k.shownWhilePlotting = false;
    (c.flip ? FlipVertical : FlopHorizontal)(k.program);

    for (int j = 0; j < c.h; ++j)
      for (int i = 0; i < c.w; ++i)
        ASSERT_EQ(k.Pixel(i, j), c.flip ? Colour(i, c.h - 1 - j) : Colour(c.w - 1 - i, j)) << i << "," << j;
    // Every pair is written back, the middle row or column never.
    const int pairs = c.flip ? c.h / 2 * c.w : c.w / 2 * c.h;
    // Integer division leaves out the middle: height 5 and width 3 give 5 / 2 * 3 = 6 pairs, so 12
    // plots, and height 1 gives none.
    ASSERT_EQ(k.plots.size(), 2u * pairs);
    Cells first = k.Cells();
    // Only as many plots as the case lists are compared; taking the minimum keeps resize from
    // padding a short record with (0,0).
    first.resize(std::min(first.size(), c.firstPlots.size()));
    EXPECT_EQ(first, c.firstPlots);
    if (c.w == 60) {
      const test::Plot last = k.plots.back();
      EXPECT_EQ(std::pair(last.i, last.j), c.flip ? std::pair(59, 19) : std::pair(29, 39)) << "the middle pair last";
    }
    EXPECT_FALSE(k.shownWhilePlotting);
    EXPECT_TRUE(PointerVisible(k.machine.mouse));
    k.ExpectOnlySpriteChanged();

    (c.flip ? FlipVertical : FlopHorizontal)(k.program);
    for (int j = 0; j < c.h; ++j)
      for (int i = 0; i < c.w; ++i) ASSERT_EQ(k.Pixel(i, j), Colour(i, j)) << "twice restores " << i << "," << j;
  }
}

}  // namespace
}  // namespace orvex
