/*
 * Holds the geometry and pixel work behind the presenter. MakeLayout centres the largest 4:3 image
 * in the output, and WindowToScreen and ScreenToWindow use that layout to map positions both ways.
 * Window units and output pixels are kept apart because they differ on high-density displays.
 * ToXrgb prepares the colours that Enlarge looks up for each pixel.
 */
#include "platform/desktop/scaler.h"

#include <algorithm>
#include <cstring>

namespace orvex {
namespace {

// C++ division rounds towards zero, which would put a pointer just left of the image in pixel 0;
// rounding down gives -1, outside.
int64_t FloorDiv(int64_t num, int64_t den) {
  int64_t q = num / den;
  if ((num % den != 0) && ((num < 0) != (den < 0))) --q;
  return q;
}

}  // namespace

Layout MakeLayout(int windowW, int windowH, int outputW, int outputH) {
  Layout l;
  l.windowW = std::max(1, windowW);
  l.windowH = std::max(1, windowH);
  l.outputW = std::max(1, outputW);
  l.outputH = std::max(1, outputH);
  int w = l.outputW, h = l.outputH;
  // Cross-multiplying compares the shapes without fractions. For 1920 x 1080, 5760 >= 4320, so the
  // width becomes 1440, with bars of 240 at each side and factors of 4 and 5.
  if (static_cast<int64_t>(w) * kAspectHeight >= static_cast<int64_t>(h) * kAspectWidth)
    w = h * kAspectWidth / kAspectHeight;
  else
    h = w * kAspectHeight / kAspectWidth;
  w = std::max(1, w);
  h = std::max(1, h);
  l.image = Rect{(l.outputW - w) / 2, (l.outputH - h) / 2, w, h};
  l.kx = std::max(1, w / kScreenWidth);
  l.ky = std::max(1, h / kScreenHeight);
  return l;
}

Size InitialWindowSize(int usableW, int usableH) {
  constexpr int kTallUnits = kScreenWidth * kAspectHeight / kAspectWidth;  // 240
  // A usable area of 1920 x 1040 allows 6 across but 4 down, so the window is 1280 x 960.
  int k = std::min(usableW / kScreenWidth, usableH / kTallUnits);
  if (k >= 1) return Size{kScreenWidth * k, kTallUnits * k};
  Layout fit = MakeLayout(std::max(1, usableW), std::max(1, usableH));
  return Size{fit.image.w, fit.image.h};
}

ScreenPoint WindowToScreen(const Layout& l, int windowX, int windowY) {
  // The centre of the pointer's window unit, in drawable pixels, then in
  // screen pixels: all in integers so that no position is off by rounding.
  auto axis = [](int pos, int window, int output, int start, int extent, int pixels) {
    // Both sides are doubled to keep the half unit whole. With a 640-wide window and a 1280-wide
    // image filling the output, unit 3 gives 2867200 / 1638400, pixel 1.
    int64_t num = ((2 * static_cast<int64_t>(pos) + 1) * output - 2 * static_cast<int64_t>(start) * window) * pixels;
    int64_t den = 2 * static_cast<int64_t>(window) * extent;
    return FloorDiv(num, den);
  };
  int64_t px = axis(windowX, l.windowW, l.outputW, l.image.x, l.image.w, kScreenWidth);
  int64_t py = axis(windowY, l.windowH, l.outputH, l.image.y, l.image.h, kScreenHeight);
  ScreenPoint p;
  // Judged before clamping; a point outside still gets the nearest edge pixel.
  p.inside = px >= 0 && px < kScreenWidth && py >= 0 && py < kScreenHeight;
  p.x = static_cast<int>(std::clamp<int64_t>(px, 0, kScreenWidth - 1));
  p.y = static_cast<int>(std::clamp<int64_t>(py, 0, kScreenHeight - 1));
  return p;
}

WindowPoint ScreenToWindow(const Layout& l, int px, int py) {
  auto axis = [](int pixel, int window, int output, int start, int extent, int pixels) {
    // The reverse mapping, from the pixel's centre: in the same example pixel 1 gives 2457600 /
    // 819200, unit 3 again.
    int64_t num = (2 * static_cast<int64_t>(start) * pixels + (2 * static_cast<int64_t>(pixel) + 1) * extent) * window;
    int64_t den = 2 * static_cast<int64_t>(pixels) * output;
    return static_cast<int>(FloorDiv(num, den));
  };
  return WindowPoint{axis(px, l.windowW, l.outputW, l.image.x, l.image.w, kScreenWidth),
                     axis(py, l.windowH, l.outputH, l.image.y, l.image.h, kScreenHeight)};
}

Palette32 ToXrgb(const std::array<Rgb, 256>& palette) {
  Palette32 out{};
  for (std::size_t i = 0; i < palette.size(); ++i)
    out[i] = 0xFF000000u | (uint32_t{palette[i].r} << 16) | (uint32_t{palette[i].g} << 8) | palette[i].b;
  return out;
}

// Each source row is built once and then copied ky - 1 times. `out` needs kScreenHeight * ky rows,
// stepped by the pitch because rows may carry padding.
void Enlarge(const ScreenImage& image, const Palette32& palette, int kx, int ky, void* out, int pitchBytes) {
  auto* base = static_cast<uint8_t*>(out);
  const std::size_t rowBytes = static_cast<std::size_t>(kScreenWidth * kx) * sizeof(uint32_t);
  const uint8_t* src = image.data();
  for (int y = 0; y < kScreenHeight; ++y) {
    uint8_t* first = base + static_cast<std::ptrdiff_t>(y * ky) * pitchBytes;
    auto* dst = reinterpret_cast<uint32_t*>(first);
    if (kx == 1) {
      for (int x = 0; x < kScreenWidth; ++x) dst[x] = palette[src[x]];
    } else {
      for (int x = 0; x < kScreenWidth; ++x) {
        uint32_t c = palette[src[x]];
        for (int i = 0; i < kx; ++i) *dst++ = c;
      }
    }
    for (int r = 1; r < ky; ++r) std::memcpy(first + static_cast<std::ptrdiff_t>(r) * pitchBytes, first, rowBytes);
    src += kScreenWidth;
  }
}

}  // namespace orvex
