// The tools through the real program: buttons, clicks on cells, and what
// the screen shows at the end.
#include <gtest/gtest.h>

#include <sstream>

#include "support/replay_harness.h"

namespace orvex {
namespace {

using test::At;
using test::Beeps;

struct Point {
  int x, y;
};
// Button centres, 1-based as the script gives them.
constexpr Point kFill{299, 166}, kLine{262, 179}, kCircle{299, 179}, kRect{262, 192}, kFlip{299, 192},
    kFlipAnswer{262, 120}, kFlopAnswer{298, 120};

std::string Click(Point at, int wait = 500) {
  return "click " + std::to_string(at.x) + " " + std::to_string(at.y) + "\nwait " + std::to_string(wait) + "\n";
}
Point ColourBox(int i) { return {15 * i + 10, 23}; }
// A 60 x 40 sprite has cells of 4 pixels from (2, 35).
std::string Cell(int i, int j) { return Click({4 * i + 4, 4 * j + 37}, 300); }

// Past the title screen, NEW, and the size picker taken as it opens: 60 x 40.
const std::string kNewSprite =
    "wait 10\nclick 160 175\nwait 300\n" + Click({299, 153}, 700) + "press left\nwait 50\nrelease left\nwait 600\n";

// A block of the expected sprite: rows of '.' 0, 'o' 15, '#' 4, '+' 2 from
// (left, top).
struct Block {
  int left, top;
  std::vector<std::string> rows;
};

int ColourOf(char c) { return c == 'o' ? 15 : c == '#' ? 4 : c == '+' ? 2 : 0; }

TEST(ToolsInTheProgram, EachToolFromItsButton) {
  const std::vector<std::string> rectangle = {"oooooo", "o....o", "o....o", "oooooo"};
  const std::vector<std::string> circle = {
      "......ooooooooo......",  //
      "....oo.........oo....",  //
      "...o.............o...",  //
      "..o...............o..",  //
      ".o.................o.",  //
      "o...................o",  //
      "o...................o",  //
      "o...................o",  // row 20: the centre in the middle
      "o...................o",  //
      "o...................o",  //
      ".o.................o.",  //
      "..o...............o..",  //
      "...o.............o...",  //
      "....oo.........oo....",  //
      "......ooooooooo......",  //
  };
  struct Case {
    const char* name;
    std::string steps;
    std::vector<int> beeps;
    std::vector<Block> sprite;  // on a background given by `rest`
    char rest = '.';
  } cases[] = {
      {"LINE between two clicks",
       Click(kLine) + Cell(10, 5) + Cell(3, 2),
       {440},
       {{3, 2, {"oo......", "..oo....", "....oo..", "......oo"}}}},
      {"RECT from opposite corners", Click(kRect) + Cell(25, 13) + Cell(20, 10), {550}, {{20, 10, rectangle}}},
      {"FILL inside a rectangle, then around it",
       Click(kRect) + Cell(20, 10) + Cell(25, 13) + Click(ColourBox(4)) + Click(kFill) + Cell(22, 11) +
           Click(ColourBox(2)) + Click(kFill) + Cell(59, 39),
       {550, 620, 620},
       {{20, 10, {"oooooo", "o####o", "o####o", "oooooo"}}},
       '+'},
      {"CIRCLE from its centre and edge; the centre gets its colour back",
       Click(kCircle) + Cell(30, 20) + Cell(40, 20),
       {770},
       {{20, 13, circle}}},
      {"FLIP upside down, then FLOP left to right",
       Cell(0, 0) + Cell(5, 1) + Click(kFlip) + Click(kFlipAnswer) + Click(kFlip) + Click(kFlopAnswer),
       {660, 660},
       {{54, 38, {"o.....", ".....o"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ReplayRun r = test::RunReplay(kNewSprite + c.steps + "shot end.png\n");
    ASSERT_EQ(r.status, 124) << r.err;
    EXPECT_EQ(Beeps(r.log), c.beeps) << r.log;
    ScreenImage end = test::ReadShot(r.dir / "end.png");

    std::vector<std::string> want(40, std::string(60, c.rest)), seen(40, std::string(60, '?'));
    for (const Block& b : c.sprite)
      for (std::size_t j = 0; j < b.rows.size(); ++j)
        for (std::size_t i = 0; i < b.rows[j].size(); ++i) want[b.top + j][b.left + i] = b.rows[j][i];
    for (int j = 0; j < 40; ++j)
      for (int i = 0; i < 60; ++i)
        for (char k : std::string(".o#+"))
          if (At(end, 250 + i, 37 + j) == ColourOf(k)) seen[j][i] = k;
    EXPECT_EQ(seen, want);
    // The grid shows the same sprite, the border and the preview box around
    // it are untouched.
    for (int y = 35; y <= 197; ++y)
      for (int x = 2; x <= 243; ++x) {
        int expected = x <= 241 && y <= 194 ? At(end, 250 + (x - 2) / 4, 37 + (y - 35) / 4)
                       : (x == 243 && y <= 196) || (y == 196 && x <= 243) ? 15
                                                                          : 0;
        ASSERT_EQ(At(end, x, y), expected) << x << "," << y;
      }
    for (int y = 36; y <= 79; ++y)
      for (int x = 246; x <= 315; ++x)
        if (x < 250 || x >= 310 || y < 37 || y >= 77) {
          ASSERT_EQ(At(end, x, y), 0) << "preview box " << x << "," << y;
        }
  }
}

}  // namespace
}  // namespace orvex
