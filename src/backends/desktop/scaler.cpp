/*
 * Works out where the picture sits in a window, maps pointer positions both ways, and scales
 * palette pictures to that size. MakeLayout supplies the rectangle and whole-number factors that
 * the mappings and SharpScaler::Configure take. Configure must come before Row or Scale, since it
 * computes the column taps and sizes the line buffer; row taps are computed on demand from the
 * same TapAt. Positions are exact integer fractions, rounded only at the final division.
 */
#include "backends/desktop/scaler.h"

#include <algorithm>
#include <cstring>

namespace orvex {
namespace {

// Rounds towards minus infinity where C++ division rounds towards zero. A pointer just left of the
// picture at -1/9 of a pixel must give -1, not 0, or it would count as inside.
int64_t FloorDiv(int64_t num, int64_t den) {
  int64_t q = num / den;
  if ((num % den != 0) && ((num < 0) != (den < 0))) --q;
  return q;
}

// Linear sampling of a row of `pixels` source pixels, each repeated k
// times, at the centre of output pixel o of n.
SharpScaler::Tap TapAt(int pixels, int k, int n, int o) {
  // For 320 pixels doubled and shown 800 wide, o = 2 gives num 5 * 640 - 800 = 2400 over den 1600:
  // i0 is 1 and frac 800. Enlarged pixels 1 and 2 belong to source pixels 0 and 1, and the weight
  // is 128, an even mix.
  const int64_t enlarged = static_cast<int64_t>(pixels) * k;
  const int64_t den = 2 * static_cast<int64_t>(n);
  // Position in the enlarged row, in units of 1/den: (o + 1/2) * L / n - 1/2.
  int64_t num = (2 * static_cast<int64_t>(o) + 1) * enlarged - n;
  int64_t i0 = FloorDiv(num, den);
  int64_t frac = num - i0 * den;  // 0 <= frac < den
  // The outermost centres can fall before the first or past the last enlarged pixel; clamping
  // repeats the edge pixel there.
  int64_t first = std::clamp<int64_t>(i0, 0, enlarged - 1), second = std::clamp<int64_t>(i0 + 1, 0, enlarged - 1);
  SharpScaler::Tap t;
  t.a = static_cast<uint16_t>(first / k);
  t.b = static_cast<uint16_t>(second / k);
  t.weight = static_cast<uint16_t>(t.a == t.b ? 0 : (frac * 256 + den / 2) / den);
  // Rounding can give a weight of 0 or 256, which is really a single source pixel. Both are stored
  // as a == b with weight 0, so that equal taps compare equal and callers need test only the
  // weight.
  if (t.weight == 0) t.b = t.a;
  if (t.weight == 256) {
    t.a = t.b;
    t.weight = 0;
  }
  return t;
}

// b's share of the mix is w / 256; channels two at a time.
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t w) {
  // The shares add up to 256, so blue stays below bit 16 and red within 32 bits before the shift,
  // and neither channel spills into the other.
  uint32_t redBlue = (((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  uint32_t green = (((a & 0x00FF00u) * (256 - w) + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return 0xFF000000u | redBlue | green;
}

}  // namespace

Layout MakeLayout(int windowW, int windowH, int outputW, int outputH) {
  Layout l;
  l.windowW = std::max(1, windowW);
  l.windowH = std::max(1, windowH);
  l.outputW = std::max(1, outputW);
  l.outputH = std::max(1, outputH);
  int w = l.outputW, h = l.outputH;
  // Cross-multiplied comparison of the two shapes: 1920 x 1080 gives 5760 >= 4320, so the height
  // limits and w becomes 1440, with kx 4 and ky 5.
  if (static_cast<int64_t>(w) * kAspectHeight >= static_cast<int64_t>(h) * kAspectWidth)
    w = h * kAspectWidth / kAspectHeight;
  else
    h = w * kAspectHeight / kAspectWidth;
  // A tiny drawable can round a side down to 0; keeping it at 1 spares the mappings and TapAt a
  // division by zero.
  w = std::max(1, w);
  h = std::max(1, h);
  l.image = Rect{(l.outputW - w) / 2, (l.outputH - h) / 2, w, h};
  l.kx = std::max(1, w / kScreenWidth);
  l.ky = std::max(1, h / kScreenHeight);
  return l;
}

Size InitialWindowSize(int usableW, int usableH) {
  constexpr int kTallUnits = kScreenWidth * kAspectHeight / kAspectWidth;  // 240
  // A usable area of 1920 x 1040 allows 6 across but 4 down, so the window is 1280 x 960. With 300
  // x 200 k is 0, and the fit below gives 266 x 200.
  int k = std::min(usableW / kScreenWidth, usableH / kTallUnits);
  if (k >= 1) return Size{kScreenWidth * k, kTallUnits * k};
  Layout fit = MakeLayout(std::max(1, usableW), std::max(1, usableH));
  return Size{fit.image.w, fit.image.h};
}

ScreenPoint WindowToScreen(const Layout& l, int windowX, int windowY) {
  // The centre of the pointer's window unit, in drawable pixels, then in
  // screen pixels: all in integers so that no position is off by rounding.
  auto axis = [](int pos, int window, int output, int start, int extent, int pixels) {
    // Both sides are scaled by 2 * window to keep the half unit whole. With an 800 wide window, a
    // 1600 wide drawable and a picture filling it, position 100 gives 40.2 and so pixel 40.
    int64_t num = ((2 * static_cast<int64_t>(pos) + 1) * output - 2 * static_cast<int64_t>(start) * window) * pixels;
    int64_t den = 2 * static_cast<int64_t>(window) * extent;
    return FloorDiv(num, den);
  };
  int64_t px = axis(windowX, l.windowW, l.outputW, l.image.x, l.image.w, kScreenWidth);
  int64_t py = axis(windowY, l.windowH, l.outputH, l.image.y, l.image.h, kScreenHeight);
  ScreenPoint p;
  // Tested before clamping, which would make a position over a bar look like an edge pixel.
  p.inside = px >= 0 && px < kScreenWidth && py >= 0 && py < kScreenHeight;
  p.x = static_cast<int>(std::clamp<int64_t>(px, 0, kScreenWidth - 1));
  p.y = static_cast<int>(std::clamp<int64_t>(py, 0, kScreenHeight - 1));
  return p;
}

WindowPoint ScreenToWindow(const Layout& l, int px, int py) {
  auto axis = [](int pixel, int window, int output, int start, int extent, int pixels) {
    // The inverse of the mapping above: in the same window, pixel 40 has its centre at 101.25, so
    // it gives 101, which maps back to 40.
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
    // Each enlarged row is built once and then copied down ky - 1 times, stepping by the pitch but
    // copying only the pixels, so any padding between rows is left alone.
    for (int r = 1; r < ky; ++r) std::memcpy(first + static_cast<std::ptrdiff_t>(r) * pitchBytes, first, rowBytes);
    src += kScreenWidth;
  }
}

void SharpScaler::Configure(int kx, int ky, int w, int h) {
  w = std::max(w, 1);
  columns_.resize(static_cast<std::size_t>(w));
  for (int o = 0; o < w; ++o) columns_[static_cast<std::size_t>(o)] = TapAt(kScreenWidth, std::max(kx, 1), w, o);
  ky_ = std::max(ky, 1);
  height_ = std::max(h, 1);
  // Row writes a full output row here, so the buffer must follow the column count.
  line_.assign(columns_.size(), 0);
}

SharpScaler::Tap SharpScaler::RowTap(int y) const { return TapAt(kScreenHeight, ky_, height_, y); }

void SharpScaler::Across(const uint8_t* src, const Palette32& palette, uint32_t* out) const {
  const std::size_t w = columns_.size();
  for (std::size_t o = 0; o < w; ++o) {
    const Tap& t = columns_[o];
    uint32_t a = palette[src[t.a]];
    out[o] = t.weight == 0 ? a : Blend(a, palette[src[t.b]], t.weight);
  }
}

void SharpScaler::Row(const ScreenImage& image, const Palette32& palette, int y, uint32_t* out, const uint32_t* above) {
  const std::size_t w = columns_.size();
  const Tap t = RowTap(y);
  // With 200 rows tripled to 600, output rows 0 to 2 share one unblended tap, so rows 1 and 2 are
  // copies of row 0. The caller must pass null unless `above` really holds row y - 1.
  if (above != nullptr && t.weight == 0 && y > 0 && RowTap(y - 1) == t) {
    if (above != out) std::memcpy(out, above, w * sizeof(uint32_t));
    return;
  }
  Across(image.data() + static_cast<std::size_t>(t.a) * kScreenWidth, palette, out);
  if (t.weight == 0) return;
  // `out` already holds row a scaled across, so only row b needs a buffer before the two are mixed
  // down.
  Across(image.data() + static_cast<std::size_t>(t.b) * kScreenWidth, palette, line_.data());
  const uint32_t* b = line_.data();
  // Blending equal colours returns the same colour, so the comparison only saves work.
  for (std::size_t o = 0; o < w; ++o) out[o] = out[o] == b[o] ? out[o] : Blend(out[o], b[o], t.weight);
}

void SharpScaler::Scale(const ScreenImage& image, const Palette32& palette, void* out, int pitchBytes) {
  auto* base = static_cast<uint8_t*>(out);
  const uint32_t* above = nullptr;
  for (int y = 0; y < height_; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * pitchBytes);
    Row(image, palette, y, row, above);
    above = row;
  }
}

}  // namespace orvex
