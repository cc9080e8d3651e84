// Each tool's clicks on the sprite, one after the other as the editor hands
// them over: what each click paints and in what order, what it reports, and
// where the tool stands after it.
#include "tools/current_tool.h"

#include <gtest/gtest.h>

#include <functional>

#include "tools/circle.h"
#include "tools/fill.h"
#include "tools/sprite_fixture.h"

namespace orvex {
namespace {

using test::Plot;

struct Click {
  int16_t i, j;
  bool changed;  // what ClickWithCurrentTool reports
  bool pending;  // a second click awaited after it
};

// The message panel, where a tool's hint is.
std::vector<uint8_t> Panel(Program& p) {
  std::vector<uint8_t> panel;
  for (int y = 83; y <= 131; ++y)
    for (int x = 246; x <= 315; ++x) panel.push_back(GetPixel(p.screen(), x, y));
  return panel;
}

TEST(ClickWithCurrentTool, EachToolsClicksInTurn) {
  struct Case {
    const char* name;
    uint8_t tool;
    std::vector<std::string> sprite;  // 6 x 5, before the clicks
    std::vector<Click> clicks;
    std::vector<Plot> plots;  // in order, in colour 15
    // What follows the plots above, as the drawing function paints it on
    // the sprite left by them.
    std::function<void(Program&)> thenDraws = nullptr;
    bool modified = true;
  } cases[] = {
      {"DRAW paints the cell", kToolDraw, {}, {{2, 1, true, false}}, {{2, 1, 15}}},
      {"DRAW on a cell of its colour changes nothing",
       kToolDraw,
       {"......", "..o..."},
       {{2, 1, false, false}},
       {},
       nullptr,
       false},
      {"LINE: each end painted as it is clicked, then the line from the first",
       kToolLine,
       {},
       {{1, 1, true, true}, {4, 2, true, false}},
       {{1, 1, 15}, {4, 2, 15}, {1, 1, 15}, {2, 1, 15}, {3, 2, 15}, {4, 2, 15}}},
      {"LINE ending where it began paints the cell once, then the one-cell line",
       kToolLine,
       {},
       {{3, 3, true, true}, {3, 3, true, false}},
       {{3, 3, 15}, {3, 3, 15}}},
      {"RECT: the corners, then the sides on the first row and column, the second column and row",
       kToolRect,
       {},
       {{1, 1, true, true}, {3, 2, true, false}},
       {{1, 1, 15},
        {3, 2, 15},
        {1, 1, 15},
        {2, 1, 15},
        {3, 1, 15},
        {1, 1, 15},
        {1, 2, 15},
        {3, 1, 15},
        {3, 2, 15},
        {1, 2, 15},
        {2, 2, 15},
        {3, 2, 15}}},
      {"CIRCLE: the centre marked, its colour given back at the edge click, then the circle",
       kToolCircle,
       {"......", "......", "...#.."},
       {{3, 2, true, true}, {5, 2, true, false}},
       {{3, 2, 15}, {3, 2, 4}},
       [](Program& p) { DrawCircle(p, 3, 2, 5, 2, 15); }},
      {"CIRCLE ending on its centre only gives the centre its colour back",
       kToolCircle,
       {"......", "......", "...#.."},
       {{3, 2, true, true}, {3, 2, true, false}},
       {{3, 2, 15}, {3, 2, 4}}},
      {"FILL repaints the area around the cell",
       kToolFill,
       {"..#...", "..#...", "###..."},
       {{0, 0, true, false}},
       {},
       [](Program& p) {
         p.state.fillTarget = 0;
         FloodFill(p, 0, 0);
       }},
      {"FILL on the drawing colour paints nothing and goes back to DRAW",
       kToolFill,
       {"oo#...", "oo#..."},
       {{0, 0, true, false}},
       {},
       nullptr,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::SpriteOnCanvas k(6, 5, c.sprite);
    SelectTool(k.program, c.tool);
    for (const Click& click : c.clicks) {
      SCOPED_TRACE(testing::Message() << "click on " << click.i << "," << click.j);
      EXPECT_EQ(ClickWithCurrentTool(k.program, click.i, click.j), click.changed);
      EXPECT_EQ(k.program.state.anchorPending, click.pending);
      EXPECT_EQ(k.program.state.tool, click.pending ? c.tool : kToolDraw);
    }
    std::vector<Plot> want = c.plots;
    if (c.thenDraws) {
      test::SpriteOnCanvas twin(6, 5, c.sprite);
      for (const Plot& p : c.plots)
        PlotCell(twin.program, static_cast<int16_t>(p.i), static_cast<int16_t>(p.j), static_cast<uint16_t>(p.colour));
      twin.plots.clear();
      c.thenDraws(twin.program);
      want.insert(want.end(), twin.plots.begin(), twin.plots.end());
      EXPECT_EQ(k.Rows(), twin.Rows());
    }
    EXPECT_EQ(k.plots, want);
    EXPECT_EQ(k.program.state.modified, c.modified);
    EXPECT_FALSE(k.shownWhilePlotting);
    EXPECT_TRUE(PointerVisible(k.machine.mouse)) << "hidden and shown again";
    // Every tool ends at DRAW, its hint in the panel.
    test::SpriteOnCanvas drawing(6, 5);
    SelectTool(drawing.program, kToolDraw);
    EXPECT_EQ(Panel(k.program), Panel(drawing.program));
  }
}

// A two-click tool chosen while another, or itself, waits for a second
// click starts at its first: the next click paints only its cell.
TEST(SelectTool, ForgetsAPendingFirstClick) {
  for (uint8_t first : {kToolLine, kToolCircle, kToolRect})
    for (uint8_t next : {kToolLine, kToolCircle, kToolRect}) {
      SCOPED_TRACE(testing::Message() << int{first} << " then " << int{next});
      test::SpriteOnCanvas k(6, 5);
      SelectTool(k.program, first);
      ClickWithCurrentTool(k.program, 1, 1);
      SelectTool(k.program, next);
      k.plots.clear();
      ClickWithCurrentTool(k.program, 4, 3);
      EXPECT_EQ(k.plots, (std::vector<Plot>{{4, 3, 15}}));
      EXPECT_EQ(k.program.state.tool, next);
    }
}

}  // namespace
}  // namespace orvex
