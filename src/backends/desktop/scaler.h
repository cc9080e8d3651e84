#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "machine/palette.h"
#include "machine/view.h"

namespace orvex {

// The 320 x 200 picture filled a 4:3 monitor: each pixel was 6:5 tall, so
// the picture is 320 wide by 240 tall units.
constexpr int kAspectWidth = 4;
constexpr int kAspectHeight = 3;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

// Where the picture goes in a window. The window's own coordinates (those of
// the pointer) and its drawable's pixels differ on high-density displays.
struct Layout {
  int windowW = 1, windowH = 1;  // pointer coordinates
  int outputW = 1, outputH = 1;  // drawable pixels
  Rect image;                    // the picture, in drawable pixels
  // Whole-number enlargement of the 320 x 200 pixels before the smooth step
  // to the size of `image`: keeps the pixels sharp while the step stays
  // below one pixel.
  int kx = 1, ky = 1;
};

// The largest 4:3 rectangle that fits the drawable, centred (black bars
// elsewhere).
Layout MakeLayout(int windowW, int windowH, int outputW, int outputH);
inline Layout MakeLayout(int w, int h) { return MakeLayout(w, h, w, h); }

// The first window size on a desktop whose usable area is `usableW` x
// `usableH`: the largest whole multiple of 320 x 240 that fits, or the
// largest 4:3 size when not even one does.
struct Size {
  int w = 0, h = 0;
  bool operator==(const Size&) const = default;
};
Size InitialWindowSize(int usableW, int usableH);

// The screen pixel under a pointer position given in window coordinates,
// clamped to the screen; `inside` tells whether it is over the picture
// itself rather than over a bar or outside the window.
struct ScreenPoint {
  int x = 0, y = 0;
  bool inside = false;
  bool operator==(const ScreenPoint&) const = default;
};
ScreenPoint WindowToScreen(const Layout& layout, int windowX, int windowY);

// The window position (pointer coordinates) at the centre of screen pixel
// (px, py); WindowToScreen of it gives the same pixel back whenever the
// picture is at least 320 x 200 pixels.
struct WindowPoint {
  int x = 0, y = 0;
  bool operator==(const WindowPoint&) const = default;
};
WindowPoint ScreenToWindow(const Layout& layout, int px, int py);

// Palette entries as 32-bit XRGB pixels.
using Palette32 = std::array<uint32_t, 256>;
Palette32 ToXrgb(const std::array<Rgb, 256>& palette);

// Converts the palette indices to XRGB and enlarges them kx times across and
// ky times down into `out`: (320 * kx) x (200 * ky) pixels, `pitchBytes`
// from one row to the next.
void Enlarge(const ScreenImage& image, const Palette32& palette, int kx, int ky, void* out, int pitchBytes);

// The whole way to the window's size: the picture as Enlarge makes it,
// sampled linearly at the centres of the `w` x `h` output pixels. Each
// output pixel blends at most two source pixels a direction, so the pixels
// stay sharp and only their edges soften. Works a row at a time; it holds
// no more than one row of its own.
class SharpScaler {
 public:
  void Configure(int kx, int ky, int w, int h);
  int width() const { return static_cast<int>(columns_.size()); }
  int height() const { return height_; }

  // Source pixels `a` and `b` of one output pixel on one axis, and b's
  // share in 256ths.
  struct Tap {
    uint16_t a = 0, b = 0;
    uint16_t weight = 0;
    bool operator==(const Tap&) const = default;
  };
  const std::vector<Tap>& columns() const { return columns_; }
  // The source rows of output row y.
  Tap RowTap(int y) const;

  // Writes output row y, width() XRGB pixels. `above`, when not null, is
  // output row y - 1 of the same picture: a row that repeats it is copied.
  void Row(const ScreenImage& image, const Palette32& palette, int y, uint32_t* out, const uint32_t* above);
  // Every row: width() x height() XRGB pixels, `pitchBytes` from row to row.
  void Scale(const ScreenImage& image, const Palette32& palette, void* out, int pitchBytes);

 private:
  void Across(const uint8_t* source, const Palette32& palette, uint32_t* out) const;

  std::vector<Tap> columns_;
  int ky_ = 1, height_ = 0;
  std::vector<uint32_t> line_;  // the second source row of a blended row
};

}  // namespace orvex
