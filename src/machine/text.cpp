#include <algorithm>
#include <cstdlib>

#include "machine/surface.h"
#include "machine/surface_internal.h"

namespace orvex {

namespace {

struct Ratio {
  long num, den;
};

// The size multipliers of the stroked fonts; size 4 is the design size.
Ratio SizeRatio(int size) {
  static constexpr Ratio kRatios[] = {{3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3}, {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1}};
  return kRatios[std::clamp(size, 1, 10) - 1];
}

// The stroked font in use, or null for the 8 x 8 font.
const StrokeFontData* StrokeFont(const GraphicsSurface& s) {
  if (s.font < TriplexFont || s.font > GothicFont) return nullptr;
  const StrokeFontData* f = s.fonts[static_cast<std::size_t>(s.font)];
  if (f == nullptr || s.charSize < 1 || s.charSize > 4) return f;
  const StrokeFontData* fitted = f->gridFitted[static_cast<std::size_t>(s.charSize - 1)];
  return fitted != nullptr ? fitted : f;
}

long FloorDiv(long a, long b) {
  long q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// a / b rounded half up: the one rounding used for every text coordinate.
long RoundDiv(long a, long b) { return FloorDiv(2 * a + b, 2 * b); }

// Font units to pixels at the current size: `num / den` pixels a unit.
struct Scale {
  long num, den;
  long Pixels(long units) const { return RoundDiv(units * num, den); }
};

struct FontScale {
  Scale x, y;
};

FontScale ScaleOf(const GraphicsSurface& s, const StrokeFontData& f) {
  Ratio r = SizeRatio(s.charSize);
  long wn = f.widthDen == 0 ? 1 : f.widthNum, wd = f.widthDen == 0 ? 1 : f.widthDen;
  return {{f.scaleNum * r.num * wn, f.scaleDen * r.den * wd}, {f.scaleNum * r.num, f.scaleDen * r.den}};
}

bool Printable(const StrokeFontData& f, unsigned char c) { return c >= 32 && c <= f.lastCode; }

const StrokeGlyph& GlyphOf(const StrokeFontData& f, unsigned char c) { return f.glyphs[c - 32]; }

// Columns of a glyph's ink, from the glyph's own origin.
struct InkColumns {
  long left, right;
  bool any;
};

InkColumns InkOf(const StrokeFontData& f, const StrokeGlyph& g, const Scale& x) {
  int lo = 127, hi = -128;
  for (uint16_t i = 0; i < g.count; ++i) {
    const StrokePoint& p = f.points[g.first + i];
    if (p.x == kPenUp) continue;
    lo = std::min<int>(lo, p.x);
    hi = std::max<int>(hi, p.x);
  }
  if (lo > hi) return {0, 0, false};
  return {x.Pixels(lo - g.left), x.Pixels(hi - g.left), true};
}

// Lays the text out from pixel 0: each glyph starts on a whole pixel and
// advances by its own rounded width, so a letter looks the same wherever it
// stands; where the rounding would make two glyphs touch, the second moves
// on a pixel. Calls `place(glyph, origin)` for each glyph and returns the
// advance width; `inkEnd` gets the last column with ink, or -1.
template <typename Place>
long LayOut(const StrokeFontData& f, const Scale& x, std::string_view text, Place&& place, long* inkEnd = nullptr) {
  long pen = 0;
  long lastInk = 0;
  bool inked = false;  // whether a glyph with ink came before
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (!Printable(f, c)) continue;  // no glyph, no room
    const StrokeGlyph& g = GlyphOf(f, c);
    InkColumns ink = InkOf(f, g, x);
    if (ink.any && inked && pen + ink.left <= lastInk + 1) pen = lastInk + 2 - ink.left;
    place(g, pen);
    if (ink.any) {
      lastInk = pen + ink.right;
      inked = true;
    }
    pen += x.Pixels(g.right - g.left);
  }
  if (inkEnd != nullptr) *inkEnd = inked ? lastInk : -1;
  return pen;
}

int CellSize(const GraphicsSurface& s) { return 8 * std::clamp(s.charSize, 1, 10); }

// Where the text's box starts, given its size, so that the anchor sits at
// the box's left, centre or right and top, centre or bottom.
long Anchor(long at, long extent, int justify, int startValue, int endValue) {
  if (justify == startValue) return at;
  if (justify == endValue) return at - extent;
  return at - extent / 2;
}

// The viewport-relative columns and rows on which drawing can land.
struct Visible {
  long x1, y1, x2, y2;
};

Visible VisibleOf(const GraphicsSurface& s) {
  return {-long{s.view.x1}, -long{s.view.y1}, kScreenWidth - 1L - s.view.x1, kScreenHeight - 1L - s.view.y1};
}

// A point in exact pixel coordinates: x = qx / xden, y = qy / yden.
struct Exact {
  long qx, qy;
};

// A one-pixel stroke between two exact points, sampled at each whole column
// (or row) it crosses. Rounding only the samples, not the ends first, keeps
// the small sizes' curves smooth and every horizontal or vertical stroke on
// the row or column its coordinate rounds to.
void Stroke(GraphicsSurface& s, Exact a, Exact b, long xden, long yden) {
  long dx = b.qx - a.qx, dy = b.qy - a.qy;
  if (std::labs(dx) * yden >= std::labs(dy) * xden) {
    if (dx < 0) {
      std::swap(a, b);
      dx = -dx;
      dy = -dy;
    }
    long from = RoundDiv(a.qx, xden), to = RoundDiv(b.qx, xden);
    for (long col = from; col <= to; ++col) {
      long at = std::clamp(col * xden, a.qx, b.qx) - a.qx;
      long row = dx == 0 ? RoundDiv(a.qy, yden) : RoundDiv(a.qy * dx + at * dy, dx * yden);
      PlotClipped(s, col, row, s.colour);
    }
  } else {
    if (dy < 0) {
      std::swap(a, b);
      dx = -dx;
      dy = -dy;
    }
    long from = RoundDiv(a.qy, yden), to = RoundDiv(b.qy, yden);
    for (long row = from; row <= to; ++row) {
      long at = std::clamp(row * yden, a.qy, b.qy) - a.qy;
      long col = RoundDiv(a.qx * dy + at * dx, dy * xden);
      PlotClipped(s, col, row, s.colour);
    }
  }
}

void OutStroked(GraphicsSurface& s, const StrokeFontData& f, long x, long y, std::string_view text) {
  FontScale sc = ScaleOf(s, f);
  long inkEnd = -1;
  long width = LayOut(
      f, sc.x, text, [](const StrokeGlyph&, long) {}, &inkEnd);
  long capHeight = sc.y.Pixels(f.baseline - f.capTop);
  // Right-justified text ends with its last pixel on x.
  long left = s.justifyH == RightText ? x - (inkEnd >= 0 ? inkEnd : width - 1)
                                      : Anchor(x, width, s.justifyH, LeftText, RightText);
  long top = Anchor(y, capHeight, s.justifyV, TopText, BottomText);

  // Ink reaches at most 32 units beyond the cap line or a glyph's box.
  long reachX = sc.x.Pixels(32) + 1, reachY = sc.y.Pixels(32) + 1;
  Visible v = VisibleOf(s);
  if (top + capHeight + reachY < v.y1 || top - reachY > v.y2) return;

  bool drew = false;
  LayOut(f, sc.x, text, [&](const StrokeGlyph& g, long pen) {
    const long origin = left + pen;
    if (origin + sc.x.Pixels(g.right - g.left) + reachX < v.x1 || origin - reachX > v.x2) return;
    drew = true;

    bool down = false;
    Exact last{};
    for (uint16_t i = 0; i < g.count; ++i) {
      const StrokePoint& p = f.points[g.first + i];
      if (p.x == kPenUp) {
        down = false;
        continue;
      }
      Exact e{origin * sc.x.den + (p.x - g.left) * sc.x.num, top * sc.y.den + (p.y - f.capTop) * sc.y.num};
      // A stroke of a single point is a dot.
      bool alone = i + 1 == g.count || f.points[g.first + i + 1].x == kPenUp;
      if (down || alone) Stroke(s, down ? last : e, e, sc.x.den, sc.y.den);
      down = true;
      last = e;
    }
  });
  if (drew) ++s.generation;
}

void OutDefault(GraphicsSurface& s, long x, long y, std::string_view text) {
  const long n = CellSize(s) / 8;
  long width = static_cast<long>(text.size()) * 8 * n;
  long left = s.justifyH == RightText ? x + 1 - width : Anchor(x, width, s.justifyH, LeftText, RightText);
  long top = Anchor(y, 8 * n - 1, s.justifyV, TopText, BottomText);
  Visible v = VisibleOf(s);
  if (top + 8 * n <= v.y1 || top > v.y2) return;
  bool drew = false;
  long cell = left;
  for (char ch : text) {
    long cellLeft = cell;
    cell += 8 * n;
    if (cellLeft + 8 * n <= v.x1 || cellLeft > v.x2) continue;
    drew = true;
    const std::array<uint8_t, 8>& rows = kPcFont8x8[static_cast<unsigned char>(ch)];
    for (long r = 0; r < 8; ++r)
      for (long c = 0; c < 8; ++c) {
        if (!(rows[static_cast<std::size_t>(r)] & (0x80 >> c))) continue;
        for (long dy = 0; dy < n; ++dy)
          for (long dx = 0; dx < n; ++dx) PlotClipped(s, cellLeft + c * n + dx, top + r * n + dy, s.colour);
      }
  }
  if (drew) ++s.generation;
}

}  // namespace

void SetTextStyle(GraphicsSurface& s, int font, int /*direction*/, int size) {
  RequireGraphics(s);
  bool stroked = font >= TriplexFont && font <= GothicFont && s.fonts[static_cast<std::size_t>(font)] != nullptr;
  s.font = stroked ? font : DefaultFont;
  s.charSize = std::clamp(size, 1, 10);
}

void SetTextJustify(GraphicsSurface& s, int horiz, int vert) {
  RequireGraphics(s);
  if (horiz >= LeftText && horiz <= RightText) s.justifyH = horiz;
  if (vert >= BottomText && vert <= TopText) s.justifyV = vert;
}

void OutTextXY(GraphicsSurface& s, int x, int y, std::string_view text) {
  RequireGraphics(s);
  if (const StrokeFontData* f = StrokeFont(s))
    OutStroked(s, *f, x, y, text);
  else
    OutDefault(s, x, y, text);
}

void DrawCharCell(GraphicsSurface& s, int x, int y, uint8_t code, int fg, int bg) {
  RequireGraphics(s);
  ++s.generation;
  const std::array<uint8_t, 8>& rows = kPcFont8x8[code];
  for (int r = 0; r < 8; ++r) {
    long ay = long{y} + r;
    if (ay < 0 || ay >= kScreenHeight) continue;
    for (int c = 0; c < 8; ++c) {
      long ax = long{x} + c;
      if (ax < 0 || ax >= kScreenWidth) continue;
      bool on = rows[static_cast<std::size_t>(r)] & (0x80 >> c);
      s.pixels[static_cast<std::size_t>(ay * kScreenWidth + ax)] = static_cast<uint8_t>((on ? fg : bg) & 0xFF);
    }
  }
}

}  // namespace orvex
