#include "files/prompt.h"

#include <string>

#include "canvas/program.h"
#include "files/file_access.h"
#include "files/line_input.h"
#include "machine/surface.h"
#include "ui/mouse.h"

namespace orvex {
namespace {

// The band across the middle of the screen, outline included.
constexpr int kBandLeft = 1, kBandTop = 80, kBandRight = 318, kBandBottom = 110;
constexpr std::size_t kNameLength = 9;

}  // namespace

void PromptFileName(Program& p, std::string_view verb) {
  GraphicsSurface& s = p.screen();
  MouseHide(p);
  HeapBlock band(ImageSize(kBandLeft, kBandTop, kBandRight, kBandBottom));
  GetImage(s, kBandLeft, kBandTop, kBandRight, kBandBottom, band.bytes());

  SetColor(s, 15);
  SetFillStyle(s, SolidFill, 0);
  Bar3D(s, kBandLeft, kBandTop, kBandRight, kBandBottom, 0, TopOn);
  SetColor(s, 11);
  SetTextStyle(s, SmallFont, HorizDir, 4);
  SetTextJustify(s, CenterText, CenterText);
  OutTextXY(s, 160, 89, "Enter file to " + std::string(verb));

  // Column 40 would reach past the band's outline (x 318) onto pixels the
  // band does not restore, so the echo stops at column 39.
  p.lineInput.cursor = TextCursor{3, 13, 10, 39};
  FlushKeyboard(p);
  std::string line = ReadLine(p);
  p.state.fileName = line.substr(0, kNameLength);
  p.state.fileNamed = true;

  PutImage(s, kBandLeft, kBandTop, band.bytes());
  MouseShow(p);
}

}  // namespace orvex
