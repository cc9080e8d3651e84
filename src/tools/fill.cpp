#include "tools/fill.h"

#include <vector>

#include "canvas/canvas.h"
#include "canvas/program.h"
#include "tools/current_tool.h"
#include "tools/line.h"
#include "ui/mouse.h"

namespace orvex {
namespace {

// The preview is the only record of what is done: a painted pixel no
// longer has the target colour.
bool Matches(Program& p, int x, int y) {
  const EditorState& st = p.state;
  if (x < 0 || y < 0 || x >= st.spriteWidth || y >= st.spriteHeight) return false;
  return SpritePixel(p, x, y) == st.fillTarget;
}

int16_t ScanLeft(Program& p, int16_t x, int16_t y) {
  int c = x - 1;
  while (c >= 0 && Matches(p, c, y)) --c;
  return static_cast<int16_t>(c + 1);
}

int16_t ScanRight(Program& p, int16_t x, int16_t y) {
  int c = x + 1;
  while (c < p.state.spriteWidth && Matches(p, c, y)) ++c;
  return static_cast<int16_t>(c - 1);
}

// One level of the span recursion: its arguments, its span and how far
// its searches have got.
struct SpanLevel {
  enum Stage : uint8_t { Onward, BackLeft, BackRight };
  int16_t y, d;
  int16_t parentLeft, parentRight;
  bool hasParent;
  int16_t left, right;
  int16_t i;  // the next column the current search looks at
  Stage stage;
};

// A span's start: find its ends and paint it before anything else is
// examined.
SpanLevel OpenSpan(Program& p, int16_t x, int16_t y, int16_t d, bool hasParent, int16_t parentLeft, int16_t parentRight,
                   uint16_t colour) {
  SpanLevel s{y, d, parentLeft, parentRight, hasParent, 0, 0, 0, SpanLevel::Onward};
  s.left = ScanLeft(p, x, y);
  s.right = ScanRight(p, x, y);
  DrawLine(p, s.left, y, s.right, y, colour);
  s.i = s.left;
  return s;
}

// Paints the span through the matching pixel (x, y) and everything reachable
// from it; returns the span's right end. The nesting runs on an explicit
// stack, not the machine's: a 60 x 40 area nests up to 1,200 spans deep.
// The spans are found and painted in the order of the recursion: each
// search of a row stops at a match, the nested span is finished first, and
// the search goes on one column past the nested span's right end.
int16_t FillSpan(Program& p, int16_t x, int16_t y, int16_t d, bool hasParent, int16_t parentLeft, int16_t parentRight,
                 uint16_t colour) {
  const EditorState& st = p.state;
  std::vector<SpanLevel> stack;
  stack.reserve(static_cast<std::size_t>((st.spriteWidth + 1) / 2 * st.spriteHeight + 1));
  stack.push_back(OpenSpan(p, x, y, d, hasParent, parentLeft, parentRight, colour));
  int16_t returned = 0;
  while (!stack.empty()) {
    SpanLevel& s = stack.back();
    // The row searched at this stage, the direction of a span found there,
    // and the last column of the search.
    int row = s.y - s.d, dir = -s.d, last = s.right;
    if (s.stage == SpanLevel::Onward) {
      row = s.y + s.d, dir = s.d;
    } else if (s.stage == SpanLevel::BackLeft && s.hasParent) {
      last = s.parentLeft - 1;  // the parent's own columns are painted already
    }
    while (s.i <= last && !Matches(p, s.i, row)) ++s.i;
    if (s.i <= last) {
      SpanLevel nested =
          OpenSpan(p, s.i, static_cast<int16_t>(row), static_cast<int16_t>(dir), true, s.left, s.right, colour);
      stack.push_back(nested);
      continue;
    }
    if (s.stage == SpanLevel::Onward) {
      s.stage = SpanLevel::BackLeft;  // without a parent: the whole row behind
      s.i = s.left;
    } else if (s.stage == SpanLevel::BackLeft && s.hasParent) {
      s.stage = SpanLevel::BackRight;
      s.i = static_cast<int16_t>(s.parentRight + 1);
    } else {
      returned = s.right;
      stack.pop_back();
      if (!stack.empty()) stack.back().i = static_cast<int16_t>(returned + 1);
    }
  }
  return returned;
}

}  // namespace

void FloodFill(Program& p, int16_t x, int16_t y) {
  const EditorState& st = p.state;
  if (!Matches(p, x, y)) return;
  FillSpan(p, x, y, -1, false, 0, 0, DrawColour(st));
}

void FillClick(Program& p, int16_t i, int16_t j) {
  EditorState& st = p.state;
  st.fillTarget = SpritePixel(p, i, j);
  if (DrawColour(st) != st.fillTarget) {
    MouseHide(p);
    FloodFill(p, i, j);
    st.modified = true;
    MouseShow(p);
  }
  SelectTool(p, kToolDraw);
}

}  // namespace orvex
