/*
 * Asks two-button questions in the message panel: Ask writes the text, draws the buttons, polls
 * the mouse for an answer and blanks the panel again. The text has to come first, because
 * ShowMessage clears the panel and would wipe out buttons already there. WaitForChoice tests the
 * same edges that ShowChoiceButtons draws, so the two must change together.
 */
#include "ui/message_panel.h"

#include <string>

#include "canvas/program.h"
#include "machine/surface.h"
#include "ui/mouse.h"

namespace orvex {
namespace {

uint16_t Ask(Program& p, std::string_view line1, std::string_view line2, std::string_view left,
             std::string_view right) {
  ShowMessage(p, line1, line2);
  ShowChoiceButtons(p, left, right);
  uint16_t answer = WaitForChoice(p);
  ClearMessagePanel(p);
  return answer;
}

}  // namespace

void ClearMessagePanel(Program& p) {
  MouseHide(p);
  SetFillStyle(p.screen(), SolidFill, 0);
  // One pixel inside the panel's frame, which runs from (245, 82) to (316, 132), so clearing
  // leaves the frame standing.
  Bar(p.screen(), 246, 83, 315, 131);
  MouseShow(p);
}

void ShowMessage(Program& p, std::string_view line1, std::string_view line2) {
  GraphicsSurface& s = p.screen();
  MouseHide(p);
  ClearMessagePanel(p);
  SetColor(s, 13);
  SetTextStyle(s, SmallFont, HorizDir, 4);
  SetTextJustify(s, CenterText, CenterText);
  OutTextXY(s, 280, 88, line1);
  OutTextXY(s, 280, 97, line2);
  MouseShow(p);
}

void ShowChoiceButtons(Program& p, std::string_view left, std::string_view right) {
  GraphicsSurface& s = p.screen();
  MouseHide(p);
  SetColor(s, 15);
  SetFillStyle(s, SolidFill, 5);
  Bar3D(s, 247, 109, 278, 130, 0, TopOn);
  Bar3D(s, 282, 109, 314, 130, 0, TopOn);
  SetTextStyle(s, SmallFont, HorizDir, 4);
  SetTextJustify(s, CenterText, CenterText);
  OutTextXY(s, 262, 119, left);
  OutTextXY(s, 297, 119, right);
  MouseShow(p);
}

uint16_t WaitForChoice(Program& p) {
  MouseConfine(p, 247, 109, 314, 130);
  // Column 280 lies in the gap, so a left button still held from an earlier click answers nothing
  // until the pointer moves.
  MouseMoveTo(p, 280, 119);
  uint16_t answer = kAnswerCancelled;
  for (;;) {
    uint16_t x = 0, y = 0;
    uint16_t buttons = MouseRead(p, x, y);
    // x 279..281 is the gap between the buttons: a left click there waits on.
    if (buttons == 1 && x <= 278) {
      answer = kAnswerLeft;
      break;
    }
    if (buttons == 1 && x >= 282) {
      answer = kAnswerRight;
      break;
    }
    if (buttons == 2) {
      answer = kAnswerCancelled;
      break;
    }
    p.dev().QuietPoll(p.machine);
  }
  MouseConfine(p, 1, 1, 320, 200);
  return answer;
}

// The joined string lives until Ask returns, so the view of it stays valid throughout the
// question.
uint16_t AskSaveAs(Program& p) { return Ask(p, "Save as", p.state.fileName + "?", "Yes", "No"); }
uint16_t AskRetry(Program& p) { return Ask(p, "Error!", "Retry?", "Yes", "No"); }
uint16_t AskSaveCurrent(Program& p) { return Ask(p, "Save current", "sprite?", "Yes", "No"); }
uint16_t AskFlipOrFlop(Program& p) { return Ask(p, "U-D(Flip) or", "L-R(Flop)?", "Flip", "Flop"); }

}  // namespace orvex
