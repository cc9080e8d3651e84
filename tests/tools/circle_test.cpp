/*
 * Checks DrawCircle in two ways on a 60 x 40 sprite. Worked examples compare the plotted cells, in
 * order and with repeats, against a quarter outline mirrored around the centre. A sweep over edge
 * positions then checks properties that need no expected points: symmetry, closed ends and a
 * single connected outline. Both read the plots that the canvas fixture records.
 */
#include "tools/circle.h"

#include <gtest/gtest.h>

#include <set>

#include "tools/sprite_fixture.h"

namespace orvex {
namespace {

using Cells = std::vector<std::pair<int, int>>;

// The cells that a run of PlotSymmetric points gives around (cx, cy) on a
// w x h sprite: each point in its four quarters, those off the sprite left out.
Cells Mirrored(const Cells& points, int cx, int cy, int w, int h) {
  // Order and repeats are kept, since the result is compared as a list: (0, 1) around (30, 20)
  // gives (30, 21), (30, 19), (30, 21), (30, 19).
  Cells cells;
  for (auto [dx, dy] : points)
    for (auto [x, y] : Cells{{cx + dx, cy + dy}, {cx + dx, cy - dy}, {cx - dx, cy + dy}, {cx - dx, cy - dy}})
      if (x >= 0 && y >= 0 && x < w && y < h) cells.emplace_back(x, y);
  return cells;
}

// One quarter of the outline, from the top point, which is expected twice, to the side. At dx 5
// the ellipse has 7 * sqrt(1 - 0.25) = 6.06, hence (5, 6). The last points share dx 10 and step by
// row, so the steep part has no gaps.
const Cells kRadius10By7 = {{0, 7}, {0, 7}, {1, 7}, {2, 7}, {3, 7},  {4, 7},  {5, 6},
                            {6, 6}, {7, 5}, {8, 4}, {9, 3}, {10, 2}, {10, 1}, {10, 0}};

TEST(DrawCircle, WorkedExamplesPointByPoint) {
  // clang-format off
  struct Case {
    const char* name;
    std::pair<int16_t, int16_t> centre, edge;
    Cells points;                                // the PlotSymmetric points in order
    std::set<std::pair<int, int>> visible = {};  // checked when given
  } cases[] = {
      {"radius 1: the four neighbours", {30, 20}, {31, 20}, {{0, 1}, {0, 1}, {1, 0}},
       {{30, 19}, {30, 21}, {29, 20}, {31, 20}}},
      {"edge 10 to the right", {30, 20}, {40, 20}, kRadius10By7},
      {"edge 7 down counts 1.37 times", {30, 20}, {30, 27}, kRadius10By7},
      {"near the corner: clipped", {2, 2}, {12, 2}, kRadius10By7,
       {{0, 9}, {1, 9}, {2, 9}, {3, 9}, {4, 9}, {5, 9}, {6, 9}, {7, 8}, {8, 8}, {9, 7}, {10, 6}, {11, 5},
        {12, 0}, {12, 1}, {12, 2}, {12, 3}, {12, 4}}},
      // rx 80, ry 58: of the 99 points only (59, 39) falls on the sprite.
      {"the largest radii: only the edge click's corner shows", {0, 0}, {59, 39}, {{59, 39}}, {{59, 39}}},
      {"radii 17 and 13: the top point's root of a tiny negative", {30, 20}, {47, 22},
       {{0, 13}, {0, 13}, {1, 13}, {2, 13}, {3, 13}, {4, 13}, {5, 13}, {6, 13}, {7, 12}, {8, 12}, {9, 11}, {10, 11},
        {11, 10}, {12, 9}, {13, 8}, {14, 7}, {15, 6}, {16, 5}, {16, 4}, {17, 3}, {17, 2}, {17, 1}, {17, 0}}},
      {"an edge on the centre draws nothing", {30, 20}, {30, 20}, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh canvas for each case keeps paint from an earlier circle out of the pixel check.
    test::SpriteOnCanvas k(60, 40);
    DrawCircle(k.program, c.centre.first, c.centre.second, c.edge.first, c.edge.second, 77);
    EXPECT_EQ(k.Cells(), Mirrored(c.points, c.centre.first, c.centre.second, 60, 40));
    // An empty set means not checked; the case that draws nothing is proved by its empty list of
    // cells above.
    if (!c.visible.empty()) {
      std::set<std::pair<int, int>> painted;
      for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 60; ++i)
          if (k.Pixel(i, j) == 77) painted.emplace(i, j);
      EXPECT_EQ(painted, c.visible);
    }
    EXPECT_FALSE(k.shownWhilePlotting);
    EXPECT_TRUE(PointerVisible(k.machine.mouse)) << "hidden and shown again";
    k.ExpectOnlySpriteChanged();
  }
}

// Every circle that fits around the middle of the largest sprite is closed,
// symmetric and reaches its four extremes.
TEST(DrawCircle, ClosedSymmetricOutlines) {
  const int cx = 30, cy = 20;
  test::SpriteOnCanvas k(60, 40);
  for (int ey = 0; ey < 40; ++ey)
    for (int ex = 0; ex < 60; ++ex) {
      // Only the circles that fit: radius 26.5 gives rx 27 and ry 19 at most.
      const double down = (ey - cy) * 1.37;
      // The middle leaves 19 rows below it. Straight down, edge row 39 counts 19 * 1.37 = 26.03
      // and is tested; straight up, row 0 counts 27.4 and is skipped.
      if ((ex == cx && ey == cy) || (ex - cx) * (ex - cx) + down * down > 26.5 * 26.5) continue;
      // The canvas is shared by all circles, so the plots of the previous one must go first.
      k.plots.clear();
      DrawCircle(k.program, cx, cy, static_cast<int16_t>(ex), static_cast<int16_t>(ey), 9);
      std::set<std::pair<int, int>> cells;
      // The extremes start at the centre. If nothing is plotted they stay there, and the check
      // that they are painted fails.
      int left = cx, right = cx, top = cy, bottom = cy;
      for (const test::Plot& p : k.plots) {
        cells.emplace(p.i, p.j);
        left = std::min(left, p.i), right = std::max(right, p.i), top = std::min(top, p.j),
        bottom = std::max(bottom, p.j);
      }
      SCOPED_TRACE(testing::Message() << "edge " << ex << "," << ey);
      ASSERT_FALSE(cells.count({cx, cy}));
      ASSERT_EQ(cx - left, right - cx);
      ASSERT_EQ(cy - top, bottom - cy);
      ASSERT_TRUE(cells.count({left, cy}) && cells.count({right, cy}) && cells.count({cx, top}) &&
                  cells.count({cx, bottom}));
      for (auto [x, y] : cells) {
        // Mirroring is around the centre: column 33 needs column 27 in the same row.
        ASSERT_TRUE(cells.count({2 * cx - x, y}) && cells.count({x, 2 * cy - y})) << x << "," << y;
        // Diagonal neighbours count and the cell itself does not. The circle of radius 1 has
        // exactly two for each of its four cells.
        int neighbours = 0;
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -1; dy <= 1; ++dy) neighbours += (dx || dy) && cells.count({x + dx, y + dy});
        ASSERT_GE(neighbours, 2) << "an open end at " << x << "," << y;
      }
      // A flood fill from the left extreme, which is known to be painted. Separate closed loops
      // would pass the neighbour count, but the fill would reach only one of them. A cell is
      // queued only when newly inserted, so the loop ends.
      std::set<std::pair<int, int>> reached = {{left, cy}};
      std::vector<std::pair<int, int>> todo = {{left, cy}};
      while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -1; dy <= 1; ++dy)
            if (cells.count({x + dx, y + dy}) && reached.insert({x + dx, y + dy}).second)
              todo.push_back({x + dx, y + dy});
      }
      ASSERT_EQ(reached, cells) << "one piece";
    }
}

}  // namespace
}  // namespace orvex
