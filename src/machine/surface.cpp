#include "machine/surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "machine/stop.h"
#include "machine/surface_internal.h"

namespace orvex {

void GraphicsNotInitialized() { throw ProgramStop{1, "BGI Error: Graphics not initialized (use InitGraph)\n"}; }

void RequireGraphics(const GraphicsSurface& s) {
  if (!s.graphicsMode) GraphicsNotInitialized();
}

int16_t InstallUserDriver(GraphicsSurface& s, std::string_view /*name*/, DetectRoutine detect) {
  s.userDetect = detect;
  return 10;  // first user driver number
}

int16_t RegisterBGIdriver(GraphicsSurface& s) {
  if (s.userDetect == nullptr) return -4;  // no driver of that name installed
  s.driverRegistered = true;
  return 10;
}

void DetectGraph(GraphicsSurface& s, int16_t& driver, int16_t& mode) {
  driver = s.adapter;
  mode = 0;
}

void InitGraph(GraphicsSurface& s, int16_t& driver, int16_t& mode, std::string_view /*path*/) {
  bool vga256 = false;
  if (driver == kDetect && s.userDetect != nullptr && s.driverRegistered) {
    int16_t m = s.userDetect(s);
    if (m >= 0) {
      vga256 = true;
      mode = m;
    }
  }
  // Only the 256-colour driver is held in memory; every other choice would
  // need a driver file, and there is none.
  if (!vga256) {
    driver = -3;
    return;
  }
  driver = 10;
  s.graphicsMode = true;
  s.pixels.fill(0);
  s.view = Viewport{};
  s.colour = 255;
  s.fillColour = 255;
  s.font = DefaultFont;
  s.charSize = 1;
  s.justifyH = LeftText;
  s.justifyV = TopText;
  ++s.generation;
}

void SetGraphMode(GraphicsSurface& s, int16_t /*mode*/) {
  RequireGraphics(s);
  s.pixels.fill(0);
  ++s.generation;
}

int16_t RegisterBGIfont(GraphicsSurface& s, const StrokeFontData& font) {
  const std::string_view names[] = {"", "TRIP", "LITT", "SANS", "GOTH"};
  for (int i = 1; i < 5; ++i) {
    if (names[i] == font.name) {
      s.fonts[static_cast<std::size_t>(i)] = &font;
      return static_cast<int16_t>(i);
    }
  }
  return -13;  // not a font file
}

void CloseGraph(GraphicsSurface& s) {
  s.graphicsMode = false;
  ++s.generation;
}

void SetViewPort(GraphicsSurface& s, int x1, int y1, int x2, int y2, bool clip) {
  RequireGraphics(s);
  if (x1 < 0 || y1 < 0 || x2 >= kScreenWidth || y2 >= kScreenHeight || x1 > x2 || y1 > y2) return;
  s.view = Viewport{x1, y1, x2, y2, clip};
}

void SetColor(GraphicsSurface& s, int colour) {
  RequireGraphics(s);
  s.colour = colour & 0xFF;
}

void SetFillStyle(GraphicsSurface& s, int /*pattern*/, int colour) {
  RequireGraphics(s);
  s.fillColour = colour & 0xFF;
}

namespace {

// The rectangle, in absolute screen pixels, that drawing may touch.
struct Clip {
  long x1, y1, x2, y2;
};

Clip ClipOf(const GraphicsSurface& s) {
  const Viewport& v = s.view;
  if (v.clip) return {v.x1, v.y1, v.x2, v.y2};
  return {0, 0, kScreenWidth - 1, kScreenHeight - 1};
}

void FillRect(GraphicsSurface& s, long x1, long y1, long x2, long y2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  Clip c = ClipOf(s);
  x1 = std::max(x1 + s.view.x1, c.x1);
  x2 = std::min(x2 + s.view.x1, c.x2);
  y1 = std::max(y1 + s.view.y1, c.y1);
  y2 = std::min(y2 + s.view.y1, c.y2);
  if (x1 > x2 || y1 > y2) return;
  const auto width = static_cast<std::size_t>(x2 - x1 + 1);
  const auto fill = static_cast<uint8_t>(colour);
  uint8_t* row = &s.pixels[static_cast<std::size_t>(y1 * kScreenWidth + x1)];
  // The cells of a zoomed sprite are rows of 4 to 16 pixels: two
  // overlapping word stores cost less than a call of memset each.
  const uint64_t eight = 0x0101010101010101u * fill;
  for (long y = y1; y <= y2; ++y, row += kScreenWidth) {
    if (width >= 8 && width <= 16) {
      std::memcpy(row, &eight, 8);
      std::memcpy(row + width - 8, &eight, 8);
    } else if (width >= 4 && width < 8) {
      std::memcpy(row, &eight, 4);
      std::memcpy(row + width - 4, &eight, 4);
    } else {
      std::memset(row, fill, width);
    }
  }
}

__extension__ typedef __int128 Wide;

// A Bresenham line walked only over the part of its major axis that can
// reach the clip rectangle, so any coordinates cost at most a screen's width.
void DrawLine(GraphicsSurface& s, long x1, long y1, long x2, long y2, int colour) {
  long dx = x2 - x1, dy = y2 - y1;
  // A level or upright line is the rectangle it covers, clipped the same.
  if (dx == 0 || dy == 0) {
    FillRect(s, x1, y1, x2, y2, colour);
    return;
  }
  long adx = std::labs(dx), ady = std::labs(dy);
  bool xMajor = adx >= ady;
  long major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  long majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  long minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
  long majorStart = xMajor ? x1 : y1;
  Clip c = ClipOf(s);
  long lo = (xMajor ? c.x1 : c.y1) - (xMajor ? s.view.x1 : s.view.y1);
  long hi = (xMajor ? c.x2 : c.y2) - (xMajor ? s.view.x1 : s.view.y1);
  // Steps k along the major axis whose coordinate majorStart + k*step is in [lo, hi].
  long kFrom = 0, kTo = major;
  if (majorStep > 0) {
    kFrom = std::max(kFrom, lo - majorStart);
    kTo = std::min(kTo, hi - majorStart);
  } else {
    kFrom = std::max(kFrom, majorStart - hi);
    kTo = std::min(kTo, majorStart - lo);
  }
  if (kFrom > kTo) return;
  // The minor step at k is (2*k*minor + major) / (2*major), rounded down:
  // divided once at the first visible k, then carried along. Both axes
  // move here, so major is at least 1.
  const long period = 2 * major;
  const Wide first = 2 * Wide{kFrom} * minor + major;
  long m = static_cast<long>(first / period), rest = static_cast<long>(first % period);
  for (long k = kFrom; k <= kTo; ++k, rest += 2 * minor) {
    if (rest >= period) {
      rest -= period;
      ++m;
    }
    long a = majorStart + k * majorStep;
    long b = (xMajor ? y1 : x1) + m * minorStep;
    if (xMajor)
      PlotClipped(s, a, b, colour);
    else
      PlotClipped(s, b, a, colour);
  }
}

}  // namespace

void Bar(GraphicsSurface& s, int x1, int y1, int x2, int y2) {
  RequireGraphics(s);
  ++s.generation;
  FillRect(s, x1, y1, x2, y2, s.fillColour);
}

void Bar3D(GraphicsSurface& s, int x1, int y1, int x2, int y2, int depth, bool top) {
  RequireGraphics(s);
  ++s.generation;
  FillRect(s, x1, y1, x2, y2, s.fillColour);
  if (top) DrawLine(s, x1, y1, x2, y1, s.colour);
  DrawLine(s, x1, y2, x2, y2, s.colour);
  DrawLine(s, x1, y1, x1, y2, s.colour);
  DrawLine(s, x2, y1, x2, y2, s.colour);
  if (depth > 0) {
    long d = depth;
    if (top) {
      DrawLine(s, x1, y1, x1 + d, y1 - d, s.colour);
      DrawLine(s, x1 + d, y1 - d, x2 + d, y1 - d, s.colour);
      DrawLine(s, x2, y1, x2 + d, y1 - d, s.colour);
    }
    DrawLine(s, x2 + d, y1 - d, x2 + d, y2 - d, s.colour);
    DrawLine(s, x2, y2, x2 + d, y2 - d, s.colour);
  }
}

void Line(GraphicsSurface& s, int x1, int y1, int x2, int y2) {
  RequireGraphics(s);
  ++s.generation;
  DrawLine(s, x1, y1, x2, y2, s.colour);
}

void PutPixel(GraphicsSurface& s, int x, int y, int colour) {
  RequireGraphics(s);
  ++s.generation;
  PlotClipped(s, x, y, colour & 0xFF);
}

void FillEllipse(GraphicsSurface& s, int x, int y, int rx, int ry) {
  RequireGraphics(s);
  ++s.generation;
  long a = std::labs(long{rx}), b = std::labs(long{ry});
  a = std::min(a, 4096L);
  b = std::min(b, 4096L);
  // Half-width of each row: the pixels whose centres lie within the ellipse
  // through the outer edges of the extreme pixels. Rows outside have -1.
  const double ea = static_cast<double>(a) + 0.5, eb = static_cast<double>(b) + 0.5;
  auto half = [&](long dy) -> long {
    if (dy < -b || dy > b) return -1;
    double t = static_cast<double>(dy) / eb;
    return static_cast<long>(std::floor(ea * std::sqrt(std::max(0.0, 1.0 - t * t))));
  };
  for (long dy = -b; dy <= b; ++dy) {
    long w = half(dy);
    FillRect(s, x - w, y + dy, x + w, y + dy, s.fillColour);
  }
  // The outline: every pixel with a neighbour left, right, above or below
  // outside the ellipse, so that no fill pixel touches what lies around it.
  for (long dy = -b; dy <= b; ++dy) {
    long w = half(dy);
    long from = std::min(w, std::min(half(dy - 1), half(dy + 1)) + 1);
    for (long i = from; i <= w; ++i) {
      PlotClipped(s, x + i, y + dy, s.colour);
      PlotClipped(s, x - i, y + dy, s.colour);
    }
  }
}

void GetImage(GraphicsSurface& s, int x1, int y1, int x2, int y2, std::span<uint8_t> block) {
  RequireGraphics(s);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  std::size_t size = ImageSize(x1, y1, x2, y2);
  if (block.size() < size || x2 - x1 >= 65535 || y2 - y1 >= 65535) return;
  uint16_t w = static_cast<uint16_t>(x2 - x1 + 1), h = static_cast<uint16_t>(y2 - y1 + 1);
  std::fill(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(size), uint8_t{0});
  block[0] = static_cast<uint8_t>(w & 0xFF);
  block[1] = static_cast<uint8_t>(w >> 8);
  block[2] = static_cast<uint8_t>(h & 0xFF);
  block[3] = static_cast<uint8_t>(h >> 8);
  std::size_t at = 4;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) block[at++] = GetPixel(s, x, y);
}

void PutImage(GraphicsSurface& s, int x, int y, std::span<const uint8_t> block) {
  RequireGraphics(s);
  if (block.size() < 4) return;
  ++s.generation;
  long w = block[0] | (block[1] << 8), h = block[2] | (block[3] << 8);
  std::size_t at = 4;
  for (long row = 0; row < h; ++row) {
    for (long col = 0; col < w; ++col, ++at) {
      if (at >= block.size()) return;
      PlotClipped(s, x + col, y + row, block[at]);
    }
  }
}

}  // namespace orvex
