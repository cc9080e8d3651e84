/*
 * Checks FloodFill on small text sprites, for both the area it repaints and the order in which it
 * paints. Fill plays the part of a click, and the fixture records every PlotCell, so a result can
 * be read back as rows of text or as a list of cells in painting order. Hand-written cases cover
 * the shapes. After them RecursiveFill paints a grid of its own, and its list must equal the
 * recorded one on combs and on random sprites. The fill is expected to paint in colour 15, 'o' in
 * the text.
 */
#include "tools/fill.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "tools/sprite_fixture.h"

namespace orvex {
namespace {

using Cells = std::vector<std::pair<int, int>>;

// The fill as the FILL click starts it: the target is the clicked pixel.
void Fill(test::SpriteOnCanvas& k, int x, int y) {
  // FloodFill is given only the position, so the colour to be replaced has to be in the state
  // before the call.
  k.program.state.fillTarget = static_cast<uint16_t>(k.Pixel(x, y));
  FloodFill(k.program, static_cast<int16_t>(x), static_cast<int16_t>(y));
}

// Cells run left to right within a row and the rows keep the order of the list: Rows({1, 0}, 2)
// gives (0,1), (1,1), (0,0), (1,0).
Cells Rows(std::initializer_list<int> rows, int width) {
  Cells cells;
  for (int j : rows)
    for (int i = 0; i < width; ++i) cells.emplace_back(i, j);
  return cells;
}

TEST(FloodFill, RepaintsTheClickedAreaOnly) {
  struct Case {
    const char* name;
    std::vector<std::string> sprite;
    std::pair<int, int> click;
    std::vector<std::string> after;
    Cells order = {};  // checked when given
  } cases[] = {
      {"one colour: the clicked row, the rows above, then the rows below",
       {"......", "......", "......", "......"},
       {2, 1},
       {"oooooo", "oooooo", "oooooo", "oooooo"},
       Rows({1, 0, 2, 3}, 6)},
      {"a stroke clicked in the middle: up to its top end first",
       {"##.##", "##.##", "##.##", "##.##", "##.##"},
       {2, 2},
       {"##o##", "##o##", "##o##", "##o##", "##o##"},
       {{2, 2}, {2, 1}, {2, 0}, {2, 3}, {2, 4}}},
      {"areas touching at a corner", {"..##", "..##", "##..", "##.."}, {1, 1}, {"oo##", "oo##", "##..", "##.."}},
      {"inside a closed outline",
       {"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"},
       {3, 2},
       {"......", ".####.", ".#oo#.", ".#oo#.", ".####.", "......"}},
      {"outside a closed outline",
       {"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"},
       {0, 5},
       {"oooooo", "o####o", "o#..#o", "o#..#o", "o####o", "oooooo"}},
      {"a black sprite in the black preview box stops at its edges", {"...", "..."}, {1, 1}, {"ooo", "ooo"}},
      {"a one-pixel area", {"###", "#.#", "###"}, {1, 1}, {"###", "#o#", "###"}, {{1, 1}}},
      {"reached only by going back round a bend",
       {".#...", ".#.#.", "...#.", "####.", "....."},
       {0, 0},
       {"o#ooo", "o#o#o", "ooo#o", "####o", "ooooo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The width is taken from the first row, so a case needs at least one row and rows of equal
    // length.
    test::SpriteOnCanvas k(static_cast<int16_t>(c.sprite[0].size()), static_cast<int16_t>(c.sprite.size()), c.sprite);
    Fill(k, c.click.first, c.click.second);
    EXPECT_EQ(k.Rows(), c.after);
    if (!c.order.empty()) {
      EXPECT_EQ(k.Cells(), c.order);
    }
    k.ExpectOnlySpriteChanged();
  }
}

// The span recursion written out as it reads, on a plain grid: the order
// in which the fill must paint.
struct RecursiveFill {
  // target and colour must differ: a painted pixel is known as done only because it no longer
  // matches, and with equal colours FillSpan would recurse without end.
  int w, h, target, colour;
  std::vector<int> grid;
  Cells painted;
  int depth = 0, deepest = 0;

  bool Matches(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && grid[y * w + x] == target; }
  // Paints the whole run of matching pixels around (x, y), then follows the runs next to it, first
  // onward in direction d, then back against it. The return value is the run's right end, which
  // lets the calling loop jump past it instead of testing each painted pixel again.
  int FillSpan(int x, int y, int d, bool hasParent, int parentLeft, int parentRight) {
    deepest = std::max(deepest, ++depth);
    int left = x, right = x;
    while (Matches(left - 1, y)) --left;
    while (Matches(right + 1, y)) ++right;
    // The run is painted before any recursion, so that deeper calls cannot match it and enter it
    // again.
    for (int i = left; i <= right; ++i) {
      grid[y * w + i] = colour;
      painted.emplace_back(i, y);
    }
    for (int i = left; i <= right; ++i)
      if (Matches(i, y + d)) i = FillSpan(i, y + d, d, true, left, right);
    // Nothing is painted yet behind the clicked span, so it looks back over its full width.
    if (!hasParent) {
      for (int i = left; i <= right; ++i)
        if (Matches(i, y - d)) i = FillSpan(i, y - d, -d, true, left, right);
    } else {
      // A later span came from its parent's row, so it looks back only where it sticks out past
      // the parent. In the bend case row 2 covers columns 0 to 2 below a parent of column 0 alone;
      // columns 1 and 2 are tried upwards, and (2,1) leads on round the wall.
      for (int i = left; i < parentLeft; ++i)
        if (Matches(i, y - d)) i = FillSpan(i, y - d, -d, true, left, right);
      for (int i = parentRight + 1; i <= right; ++i)
        if (Matches(i, y - d)) i = FillSpan(i, y - d, -d, true, left, right);
    }
    --depth;
    return right;
  }
};

// One-pixel strokes two columns apart, joined alternately at the top and
// the bottom: the deepest nesting a 60 x 40 sprite allows.
std::vector<std::string> Comb() {
  std::vector<std::string> rows(40, std::string(60, '#'));
  for (int x = 0; x < 60; x += 2)
    for (int y = 0; y < 40; ++y) rows[y][x] = '.';
  // Joins at x = 1, 5, 9 and so on lie in row 0, those at 3, 7, 11 in row 39, which leaves one
  // winding path from (0,39) to (58,39).
  for (int x = 1; x < 59; x += 2) rows[x % 4 == 1 ? 0 : 39][x] = '.';
  return rows;
}

TEST(FloodFill, PaintsInTheOrderOfTheSpanRecursion) {
  struct Fixture {
    std::vector<std::string> sprite;
    int x, y;
  };
  std::vector<Fixture> fixtures = {{Comb(), 0, 39}, {Comb(), 30, 20}, {Comb(), 58, 0}};
  // The fixed seed gives the same 60 sprites on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int n = 0; n < 60; ++n) {
    const int w = 1 + static_cast<int>(random() % 60), h = 1 + static_cast<int>(random() % 40);
    std::vector<std::string> rows(h, std::string(w, '.'));
    const int walls = static_cast<int>(random() % 50);  // from open areas to mazes
    for (auto& row : rows)
      for (char& c : row) c = static_cast<int>(random() % 100) < walls ? '#' : (random() % 4 == 0 ? '+' : '.');
    fixtures.push_back({rows, static_cast<int>(random() % w), static_cast<int>(random() % h)});
  }
  for (const Fixture& f : fixtures) {
    const int w = static_cast<int>(f.sprite[0].size()), h = static_cast<int>(f.sprite.size());
    SCOPED_TRACE(testing::Message() << w << " x " << h << " from " << f.x << "," << f.y);
    RecursiveFill want{w, h, test::ColourOf(f.sprite[f.y][f.x]), 15, {}, {}};
    for (const auto& row : f.sprite)
      for (char c : row) want.grid.push_back(test::ColourOf(c));
    if (want.target == want.colour) continue;
    want.FillSpan(f.x, f.y, -1, false, 0, 0);

    test::SpriteOnCanvas k(static_cast<int16_t>(w), static_cast<int16_t>(h), f.sprite);
    Fill(k, f.x, f.y);
    // Comparing the lists, not just the pictures, also catches a pixel painted twice or out of
    // turn.
    ASSERT_EQ(k.Cells(), want.painted);
    if (f.sprite == Comb() && f.x == 0) {
      // From (0,39) each row climbed or descended is one more nested call: 40 for the first stroke
      // and 39 for each of the other 29, since a join shares its row, so 40 + 29 * 39 = 1171.
      EXPECT_GT(want.deepest, 1100) << "the comb is the deep case";
    }
    k.ExpectOnlySpriteChanged();
  }
}

TEST(FloodFill, FillsTheWholeCombOfTheLargestSprite) {
  std::vector<std::string> comb = Comb(), after = comb;
  for (auto& row : after)
    for (char& c : row) c = c == '.' ? 'o' : c;
  test::SpriteOnCanvas k(60, 40, comb);
  Fill(k, 0, 39);
  EXPECT_EQ(k.Rows(), after);
  // 30 strokes of 40 pixels and 29 joins make 1229; as the picture is already known to be right, a
  // higher count would mean repeated painting.
  EXPECT_EQ(k.plots.size(), 30u * 40u + 29u) << "every pixel painted once";
}

}  // namespace
}  // namespace orvex
