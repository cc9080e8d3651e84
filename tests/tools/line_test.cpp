/*
 * Checks which pixels DrawLine plots and in what order, using the plots the fixture records. Short
 * lines are compared with lists worked out by hand, lines leaving the sprite with the same line on
 * a larger one, and a spread of ends over a 60 x 40 sprite is tested for general properties: both
 * ends present, no repeats, no gaps, nothing outside the box the ends span. Swapping the ends must
 * change neither the pixels nor their order.
 */
#include "tools/line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "tools/sprite_fixture.h"

namespace orvex {
namespace {

using Cells = std::vector<std::pair<int, int>>;

TEST(DrawLine, WorkedExamplesInEitherOrderOfTheEnds) {
  struct Case {
    // Both directions share one list, so it starts at the left end, or at the top of a vertical
    // line. From (0,0) to (3,1) the row rises by a third per column: 0.33 in column 1 gives row 0,
    // 0.67 in column 2 gives row 1.
    int16_t x1, y1, x2, y2;
    Cells cells;  // in the order they are plotted
  } cases[] = {
      {0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},  // 0.5 rounds down the screen
      {0, 1, 2, 0, {{0, 1}, {1, 1}, {2, 0}}},
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {0, 0, 1, 5, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}},  // the jump is filled in column 1
      {4, 7, 4, 2, {{4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7}}},
      {5, 3, 5, 3, {{5, 3}}},
      {9, 6, 2, 6, {{2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}, {7, 6}, {8, 6}, {9, 6}}},
  };
  for (const Case& c : cases)
    for (bool reversed : {false, true}) {
      // A new sprite for each direction keeps the two records apart.
      test::SpriteOnCanvas k(12, 10);
      if (reversed)
        DrawLine(k.program, c.x2, c.y2, c.x1, c.y1, 77);
      else
        DrawLine(k.program, c.x1, c.y1, c.x2, c.y2, 77);
      SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2
                                      << (reversed ? " reversed" : ""));
      EXPECT_EQ(k.Cells(), c.cells);
      for (const test::Plot& p : k.plots) EXPECT_EQ(p.colour, 77);
      k.ExpectOnlySpriteChanged();
    }
}

// Ends beyond the sprite never come from the editor; if they did, the line
// would show only where it crosses the sprite.
TEST(DrawLine, PixelsOffTheSpriteAreLeftOut) {
  // Both ends fit on the 60 x 40 sprite, so its plots are the full line, and those within 12 x 10
  // are what the small sprite must show. The filter keeps their order, so that is compared too.
  test::SpriteOnCanvas whole(60, 40), small(12, 10);
  DrawLine(whole.program, 2, 3, 40, 30, 9);
  DrawLine(small.program, 2, 3, 40, 30, 9);
  Cells inside;
  for (auto [x, y] : whole.Cells())
    if (x < 12 && y < 10) inside.emplace_back(x, y);
  EXPECT_EQ(small.Cells(), inside);
  small.plots.clear();
  DrawLine(small.program, -300, -20, 300, 200, 9);
  // These ends are the limits of int16_t, 65535 apart, a distance int16_t itself cannot hold.
  DrawLine(small.program, 5, -32768, 5, 32767, 9);
  small.ExpectOnlySpriteChanged();
}

// What the other tools rely on, for ends spread over the largest sprite.
TEST(DrawLine, ConnectedOncePerPixelInsideItsEnds) {
  // 8 columns by 7 rows give 56 points and 56 * 56 = 3136 pairs, among them single points,
  // vertical and horizontal lines.
  const int xs[] = {0, 1, 2, 5, 13, 30, 58, 59}, ys[] = {0, 1, 3, 7, 20, 38, 39};
  test::SpriteOnCanvas k(60, 40);
  for (int x1 : xs)
    for (int y1 : ys)
      for (int x2 : xs)
        for (int y2 : ys) {
          k.plots.clear();
          DrawLine(k.program, static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                   static_cast<int16_t>(y2), 9);
          Cells cells = k.Cells();
          SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " to " << x2 << "," << y2);
          ASSERT_EQ(std::set(cells.begin(), cells.end()).size(), cells.size()) << "a pixel plotted twice";
          ASSERT_NE(std::find(cells.begin(), cells.end(), std::pair(x1, y1)), cells.end());
          ASSERT_NE(std::find(cells.begin(), cells.end(), std::pair(x2, y2)), cells.end());
          std::set<std::pair<int, int>> seen;
          for (std::size_t n = 0; n < cells.size(); ++n) {
            auto [x, y] = cells[n];
            ASSERT_TRUE(x >= std::min(x1, x2) && x <= std::max(x1, x2) && y >= std::min(y1, y2) &&
                        y <= std::max(y1, y2));
            if (n > 0) {
              // Plotting moves from left to right whichever end is given first, staying in a
              // column or going on to the next.
              ASSERT_TRUE(x == cells[n - 1].first || x == cells[n - 1].first + 1) << "columns in order";
            }
            seen.insert(cells[n]);
          }
          // No holes: from one end every pixel is reached through
          // neighbours, corners included.
          std::set<std::pair<int, int>> reached = {{x1, y1}};
          std::vector<std::pair<int, int>> todo = {{x1, y1}};
          while (!todo.empty()) {
            auto [x, y] = todo.back();
            todo.pop_back();
            for (int dx = -1; dx <= 1; ++dx)
              for (int dy = -1; dy <= 1; ++dy)
                if (seen.count({x + dx, y + dy}) && reached.insert({x + dx, y + dy}).second)
                  todo.push_back({x + dx, y + dy});
          }
          ASSERT_EQ(reached, seen);
          k.plots.clear();
          DrawLine(k.program, static_cast<int16_t>(x2), static_cast<int16_t>(y2), static_cast<int16_t>(x1),
                   static_cast<int16_t>(y1), 9);
          ASSERT_EQ(k.Cells(), cells) << "the other order of the ends";
        }
}

}  // namespace
}  // namespace orvex
