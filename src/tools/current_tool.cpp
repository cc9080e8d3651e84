/*
 * Sends each click on the sprite to the tool in the editor state. For the two-click shapes,
 * anchorPending tells the clicks apart: the first handler sets it, and SelectTool clears it.
 * SelectTool also shows the hint from kHints.
 */
#include "tools/current_tool.h"

#include "canvas/program.h"
#include "tools/anchor.h"
#include "tools/circle.h"
#include "tools/draw.h"
#include "tools/fill.h"
#include "tools/line.h"
#include "tools/rect.h"
#include "ui/message_panel.h"

namespace orvex {
namespace {

// What the message panel says while a tool waits for its click.
struct ToolHint {
  uint8_t tool;
  const char* line1;
  const char* line2;
};
constexpr ToolHint kHints[] = {
    {kToolDraw, "Click to", "set pixel"},    {kToolFill, "Click in", "area to fill"},
    {kToolLine, "Click on", "endpoints"},    {kToolCircle, "Click center", "and edge"},
    {kToolRect, "Click on", "opp. corners"},
};

}  // namespace

void SelectTool(Program& p, uint8_t tool) {
  p.state.tool = tool;
  // Otherwise the next click of a newly chosen LINE would end a shape at the old anchor.
  p.state.anchorPending = false;
  for (const ToolHint& hint : kHints)
    if (hint.tool == tool) ShowMessage(p, hint.line1, hint.line2);
}

bool ClickWithCurrentTool(Program& p, int16_t i, int16_t j) {
  // Read before the handlers run, since they change the flag.
  const bool second = p.state.anchorPending;
  switch (p.state.tool) {
    case kToolDraw: return SetPixelClick(p, i, j);
    // Counts as a change even where the area already has the drawing colour.
    case kToolFill: FillClick(p, i, j); return true;
    case kToolLine:
      if (second)
        LineEndClick(p, i, j);
      else
        AnchorClick(p, i, j);
      return true;
    case kToolRect:
      if (second)
        RectCornerClick(p, i, j);
      else
        AnchorClick(p, i, j);
      return true;
    case kToolCircle:
      if (second)
        CircleEdgeClick(p, i, j);
      else
        CircleCentreClick(p, i, j);
      return true;
    default: return false;
  }
}

}  // namespace orvex
