/*
 * Paints a field of random stars with the title and a GO button over it, then polls the mouse
 * until the button is clicked or a close is requested.
 */
#include "shell/title.h"

#include <random>

#include "canvas/program.h"
#include "machine/stop.h"
#include "ui/mouse.h"

namespace orvex {

void TitleScreen(Program& p) {
  GraphicsSurface& s = p.screen();
  // One seed gives one sky, as long as x, y and colour are drawn in the same order for each star.
  std::minstd_rand random(p.dev().TimeOfDay(p.machine));
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

  SetFillStyle(s, SolidFill, 0);
  Bar(s, 0, 0, 319, 199);
  for (int star = 0; star < 60; ++star) {
    int x = below(320);
    int y = below(200);
    int colour = below(256);
    PutPixel(s, x, y, colour);
  }
  SetTextJustify(s, CenterText, CenterText);
  SetTextStyle(s, TriplexFont, HorizDir, 3);
  SetColor(s, 41);
  OutTextXY(s, 160, 8, "ORVEX");
  SetColor(s, 11);
  SetTextStyle(s, SmallFont, HorizDir, 4);
  OutTextXY(s, 160, 43, "Version 2.1");
  SetColor(s, 47);
  SetFillStyle(s, SolidFill, 64);
  FillEllipse(s, 160, 175, 20, 10);
  SetTextStyle(s, SmallFont, HorizDir, 4);
  SetColor(s, 15);
  OutTextXY(s, 160, 173, "GO");

  // The box is exactly the extent of the ellipse, 160 ± 20 by 175 ± 10, so the loop need not test
  // where the click fell.
  MouseConfine(p, 140, 165, 180, 185);
  MouseMoveTo(p, 160, 182);
  MouseShow(p);
  uint16_t x = 0, y = 0;
  // Only the left button alone reads as 1; left and right together give 3 and the loop goes on.
  while (MouseRead(p, x, y) != 1) {
    // Closing the window here loses nothing: there is no sprite yet.
    if (p.dev().CloseRequested(p.machine)) Halt(0);
    p.dev().QuietPoll(p.machine);
  }
}

}  // namespace orvex
