#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "machine/font_data.h"

namespace orvex {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;

// Graphics driver numbers as detection reports them.
constexpr int16_t kDetect = 0;
constexpr int16_t kMcga = 2;
constexpr int16_t kEga = 3;
constexpr int16_t kVga = 9;
constexpr int16_t kGrError = -11;

constexpr int SolidFill = 1;
constexpr int HorizDir = 0;
enum Font : int { DefaultFont = 0, TriplexFont = 1, SmallFont = 2, SansSerifFont = 3, GothicFont = 4 };
enum HorizJustify : int { LeftText = 0, CenterText = 1, RightText = 2 };
enum VertJustify : int { BottomText = 0, TopText = 2 };  // CenterText (1) serves both axes
constexpr bool TopOn = true;
constexpr bool ClipOn = true;

struct GraphicsSurface;
using DetectRoutine = int16_t (*)(GraphicsSurface&);

struct Viewport {
  int x1 = 0, y1 = 0, x2 = kScreenWidth - 1, y2 = kScreenHeight - 1;
  bool clip = true;
};

// The 320 x 200 screen of palette indices and the drawing state of the
// graphics interface. Pixels are row by row from the top.
struct GraphicsSurface {
  std::array<uint8_t, kScreenWidth * kScreenHeight> pixels{};
  int colour = 15;
  int fillColour = 15;
  int font = DefaultFont;
  int charSize = 1;
  int justifyH = LeftText;
  int justifyV = TopText;
  Viewport view;

  int16_t adapter = kVga;  // what DetectGraph finds on this machine
  DetectRoutine userDetect = nullptr;
  bool driverRegistered = false;
  bool graphicsMode = false;
  std::array<const StrokeFontData*, 5> fonts{};

  // Raised by every call that writes pixels, so a presenter can tell that
  // the picture may have changed.
  uint64_t generation = 0;
};

// Start-up and shutdown.
int16_t InstallUserDriver(GraphicsSurface& s, std::string_view name, DetectRoutine detect);
int16_t RegisterBGIdriver(GraphicsSurface& s);
void DetectGraph(GraphicsSurface& s, int16_t& driver, int16_t& mode);
void InitGraph(GraphicsSurface& s, int16_t& driver, int16_t& mode, std::string_view path);
void SetGraphMode(GraphicsSurface& s, int16_t mode);
int16_t RegisterBGIfont(GraphicsSurface& s, const StrokeFontData& font);
void CloseGraph(GraphicsSurface& s);
void SetViewPort(GraphicsSurface& s, int x1, int y1, int x2, int y2, bool clip);

// Drawing. Coordinates are relative to the viewport and clipped to it; no
// value, however large or negative, writes outside the screen.
void SetColor(GraphicsSurface& s, int colour);
void SetFillStyle(GraphicsSurface& s, int pattern, int colour);
void Bar(GraphicsSurface& s, int x1, int y1, int x2, int y2);
void Bar3D(GraphicsSurface& s, int x1, int y1, int x2, int y2, int depth, bool top);
void Line(GraphicsSurface& s, int x1, int y1, int x2, int y2);
void PutPixel(GraphicsSurface& s, int x, int y, int colour);
[[noreturn]] void GraphicsNotInitialized();
// Inline: the editor reads a pixel of the preview at every poll.
inline uint8_t GetPixel(const GraphicsSurface& s, int x, int y) {
  if (!s.graphicsMode) GraphicsNotInitialized();
  long ax = long{x} + s.view.x1, ay = long{y} + s.view.y1;
  if (ax < 0 || ay < 0 || ax >= kScreenWidth || ay >= kScreenHeight) return 0;
  return s.pixels[static_cast<std::size_t>(ay * kScreenWidth + ax)];
}
void FillEllipse(GraphicsSurface& s, int x, int y, int rx, int ry);

// Text: the four stroked fonts at sizes 1 to 4, and the 8 x 8 default font.
void SetTextStyle(GraphicsSurface& s, int font, int direction, int size);
void SetTextJustify(GraphicsSurface& s, int horiz, int vert);
void OutTextXY(GraphicsSurface& s, int x, int y, std::string_view text);

// One character of the 8 x 8 PC font into a whole cell: glyph pixels in
// `fg`, the rest of the cell in `bg`. Absolute screen coordinates, clipped.
void DrawCharCell(GraphicsSurface& s, int x, int y, uint8_t code, int fg, int bg);

// Image blocks: width and height as little-endian words (full counts), the
// pixels row by row, then zero filler up to ImageSize.
constexpr std::size_t ImageBlockSize(std::size_t w, std::size_t h) { return 8 * ((w + 7) / 8) * h + 6; }
constexpr std::size_t ImageSize(int x1, int y1, int x2, int y2) {
  auto count = [](long from, long to) { return static_cast<std::size_t>((to < from ? from - to : to - from) + 1); };
  return ImageBlockSize(count(x1, x2), count(y1, y2));
}
void GetImage(GraphicsSurface& s, int x1, int y1, int x2, int y2, std::span<uint8_t> block);
void PutImage(GraphicsSurface& s, int x, int y, std::span<const uint8_t> block);

}  // namespace orvex
