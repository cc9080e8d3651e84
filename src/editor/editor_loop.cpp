#include "editor/editor_loop.h"

#include "canvas/canvas.h"
#include "canvas/program.h"
#include "editor/size_picker.h"
#include "files/prompt.h"
#include "files/sprite_file.h"
#include "tools/circle.h"
#include "tools/fill.h"
#include "tools/flip.h"
#include "tools/line.h"
#include "ui/beep.h"
#include "ui/message_panel.h"
#include "ui/mouse.h"
#include "ui/workspace.h"

namespace orvex {
namespace {

// What the loop keeps from one poll to the next besides EditorState.
struct Loop {
  uint16_t buttons = 0, x = 0, y = 0;
  bool quitRequested = false;
  int16_t centreX = 0, centreY = 0;

  // The one region this poll clicked in (ClickedIn), or kNoRegion.
  uint16_t clicked = kNoRegion;

  bool Clicked(uint16_t region) const { return region == clicked; }
  bool ClickedAmong(uint16_t first, uint16_t last) const { return clicked >= first && clicked <= last; }
};

void ShowDrawHint(Program& p) {
  ShowMessage(p, "Click to", "set pixel");
  p.state.tool = kToolDraw;
}

void ChooseTool(Program& p, uint16_t hz, uint8_t tool, const char* line1, const char* line2) {
  Beep(p, hz);
  p.state.tool = tool;
  if (tool == kToolLine || tool == kToolCircle || tool == kToolRect) p.state.anchorPending = false;
  ShowMessage(p, line1, line2);
  Pause(p, 200);
}

void NewSpriteSteps(Program& p) {
  ShowMessage(p, "Click to", "accept size");
  Pause(p, 100);
  PickNewSpriteSize(p);
  BackToDraw(p);
}

void Exit(Program& p, Loop& loop) {
  if (!p.state.spriteExists) {
    loop.quitRequested = true;
    return;
  }
  Beep(p, 220);
  uint16_t answer = SaveQuestion(p);
  if (answer == kAnswerLeft) SaveCurrentSprite(p);
  if (answer == kAnswerCancelled)
    BackToDraw(p);
  else
    loop.quitRequested = true;
}

void Load(Program& p) {
  Beep(p, 1010);
  if (!p.state.spriteExists) {
    LoadWithRetry(p);
    if (p.state.spriteExists)
      ShowDrawHint(p);
    else
      ShowMessage(p, "Choose NEW", "or LOAD");
    Pause(p, 200);
    return;
  }
  uint16_t answer = SaveQuestion(p);
  if (answer == kAnswerLeft) SaveCurrentSprite(p);
  if (answer != kAnswerCancelled) LoadWithRetry(p);
  BackToDraw(p);
}

void New(Program& p) {
  if (!p.state.spriteExists) {
    NewSpriteSteps(p);
    return;
  }
  Beep(p, 880);
  uint16_t answer = SaveQuestion(p);
  if (answer == kAnswerLeft) SaveCurrentSprite(p);
  if (answer == kAnswerCancelled)
    BackToDraw(p);
  else
    NewSpriteSteps(p);
}

void Save(Program& p) {
  Beep(p, 880);
  if (AskSaveCurrent(p) == kAnswerLeft) SaveCurrentSprite(p);
  BackToDraw(p);
}

void Flip(Program& p) {
  Beep(p, 660);
  uint16_t answer = AskFlipOrFlop(p);
  if (answer == kAnswerLeft) {
    FlipVertical(p);
    p.state.modified = true;
  } else if (answer == kAnswerRight) {
    FlopHorizontal(p);
    p.state.modified = true;
  }
  BackToDraw(p);
}

// Paints the clicked cell unless it already has the drawing colour; true
// when it did.
bool PixelStep(Program& p, int16_t i, int16_t j, uint16_t colour) {
  if (SpritePixel(p, i, j) == colour) return false;
  MouseHide(p);
  PlotCell(p, i, j, colour);
  p.state.modified = true;
  MouseShow(p);
  return true;
}

// The first point of LINE or RECT; a button still held after the pause is
// the second.
void TakeAnchor(Program& p, int16_t i, int16_t j) {
  p.state.anchorPending = true;
  p.state.anchorX = i;
  p.state.anchorY = j;
  Pause(p, 200);
}

// True unless the click changed nothing: only DRAW over a cell of its own
// colour, or a click beside the sprite, changes nothing.
bool ClickOnCanvas(Program& p, Loop& loop) {
  EditorState& st = p.state;
  // Unsigned, so the area's top row (y = 34) lands below the last row.
  uint16_t cell = static_cast<uint16_t>(st.cellSize);
  int i = static_cast<uint16_t>(loop.x - 2) / cell;
  int j = static_cast<uint16_t>(loop.y - 35) / cell;
  if (i >= st.spriteWidth || j >= st.spriteHeight) return false;
  int16_t ci = static_cast<int16_t>(i), cj = static_cast<int16_t>(j);
  uint16_t c = DrawColour(st);

  if (st.tool == kToolCircle && !st.anchorPending) st.centreColour = SpritePixel(p, ci, cj);
  bool painted = false;
  if (st.tool != kToolFill && !(st.tool == kToolCircle && st.anchorPending)) painted = PixelStep(p, ci, cj, c);

  switch (st.tool) {
    case kToolDraw: return painted;
    case kToolLine:
      if (!st.anchorPending) {
        TakeAnchor(p, ci, cj);
      } else {
        MouseHide(p);
        st.anchorPending = false;
        DrawLine(p, st.anchorX, st.anchorY, ci, cj, c);
        st.modified = true;
        ShowDrawHint(p);
        MouseShow(p);
      }
      break;
    case kToolFill:
      st.fillTarget = SpritePixel(p, ci, cj);
      // Equal colours would never end the fill: painted pixels still match.
      if (c != st.fillTarget) {
        MouseHide(p);
        FloodFill(p, ci, cj);
        st.modified = true;
        MouseShow(p);
      }
      ShowDrawHint(p);
      break;
    case kToolCircle:
      if (!st.anchorPending) {
        st.anchorPending = true;
        loop.centreX = ci;
        loop.centreY = cj;
        Pause(p, 200);
      } else {
        st.anchorPending = false;
        MouseHide(p);
        PlotCell(p, loop.centreX, loop.centreY, st.centreColour);
        if (loop.centreX != ci || loop.centreY != cj) DrawCircle(p, loop.centreX, loop.centreY, ci, cj, c);
        st.modified = true;
        MouseShow(p);
        ShowDrawHint(p);
        Pause(p, 200);
      }
      break;
    case kToolRect:
      if (!st.anchorPending) {
        TakeAnchor(p, ci, cj);
      } else {
        st.anchorPending = false;
        MouseHide(p);
        DrawLine(p, st.anchorX, st.anchorY, ci, st.anchorY, c);
        DrawLine(p, st.anchorX, st.anchorY, st.anchorX, cj, c);
        DrawLine(p, ci, st.anchorY, ci, cj, c);
        DrawLine(p, st.anchorX, cj, ci, cj, c);
        st.modified = true;
        MouseShow(p);
        ShowDrawHint(p);
      }
      break;
    default: return painted;
  }
  return true;
}

// True when the click picked another colour or bank.
bool SelectColour(Program& p, const Loop& loop) {
  EditorState& st = p.state;
  if (loop.ClickedAmong(0, 15)) {
    uint16_t column = loop.clicked;
    if (column == st.colourColumn) return false;
    MouseHide(p);
    UnmarkColumn(p, st.colourColumn);
    st.colourColumn = column;
    MarkColumn(p, column);
    MouseShow(p);
    return true;
  }
  if (loop.ClickedAmong(kRegionFirstBank, kRegionLastBank)) {
    uint16_t bank = static_cast<uint16_t>(loop.clicked - kRegionFirstBank);
    if (bank == st.colourBank) return false;
    MouseHide(p);
    UnmarkBank(p, st.colourBank);
    st.colourBank = bank;
    MarkBank(p, bank);
    DrawColourStrip(p, static_cast<uint16_t>(bank * 16));
    MouseShow(p);
    return true;
  }
  return false;
}

// True unless the click changed nothing.
bool Command(Program& p, Loop& loop) {
  const EditorState& st = p.state;
  bool tools = st.tool != kToolNone;
  // The editing area comes last; the buttons' tests before it run only
  // when one of them will hold.
  if (!loop.ClickedAmong(kRegionExit, kRegionFlip))
    return tools && loop.Clicked(kRegionEditingArea) && ClickOnCanvas(p, loop);
  if (loop.Clicked(kRegionExit))
    Exit(p, loop);
  else if (loop.Clicked(kRegionLoad))
    Load(p);
  else if (loop.Clicked(kRegionNew))
    New(p);
  else if (st.spriteExists && loop.Clicked(kRegionSave))
    Save(p);
  else if (tools && loop.Clicked(kRegionDraw))
    ChooseTool(p, 220, kToolDraw, "Click to", "set pixel");
  else if (tools && loop.Clicked(kRegionFill))
    ChooseTool(p, 620, kToolFill, "Click in", "area to fill");
  else if (tools && loop.Clicked(kRegionLine))
    ChooseTool(p, 440, kToolLine, "Click on", "endpoints");
  else if (tools && loop.Clicked(kRegionCircle))
    ChooseTool(p, 770, kToolCircle, "Click center", "and edge");
  else if (tools && loop.Clicked(kRegionRect))
    ChooseTool(p, 550, kToolRect, "Click on", "opp. corners");
  else if (tools && loop.Clicked(kRegionFlip))
    Flip(p);
  else
    return false;
  return true;
}

}  // namespace

uint16_t SaveQuestion(Program& p) { return p.state.modified ? AskSaveCurrent(p) : kAnswerRight; }

void SaveCurrentSprite(Program& p) {
  if (!p.state.fileNamed || AskSaveAs(p) != kAnswerLeft) PromptFileName(p, "save");
  bool failed = false;
  SaveSprite(p, failed);
  while (failed) {
    if (AskRetry(p) != kAnswerLeft) break;
    PromptFileName(p, "save");
    SaveSprite(p, failed);
  }
}

void LoadWithRetry(Program& p) {
  PromptFileName(p, "load");
  bool failed = false;
  LoadSprite(p, failed);
  while (failed) {
    if (AskRetry(p) != kAnswerLeft) break;
    PromptFileName(p, "load");
    LoadSprite(p, failed);
  }
}

void BackToDraw(Program& p) {
  ShowDrawHint(p);
  Pause(p, 200);
}

void EditorLoop(Program& p) {
  EditorState& st = p.state;
  st.modified = false;
  st.colourColumn = 15;
  st.colourBank = 0;
  MarkColumn(p, 15);
  MarkBank(p, 0);
  MouseConfine(p, 1, 1, 320, 200);
  MouseMoveTo(p, 160, 100);
  MouseSetShape(p, 1);
  MouseShow(p);

  Loop loop;
  while (!loop.quitRequested) {
    loop.buttons = MouseRead(p, loop.x, loop.y);
    loop.clicked = ClickedIn(loop.x, loop.y, loop.buttons);
    // Closing the window is a click on EXIT, so a changed sprite is offered
    // for saving first.
    if (p.dev().CloseRequested(p.machine)) loop.clicked = kRegionExit;
    // Without a click none of the tests can hold. A poll that changed
    // nothing leaves everything as it found it, so the next one, with the
    // same input, does the same.
    bool acted = false;
    if (loop.clicked != kNoRegion) {
      acted = SelectColour(p, loop);
      acted = Command(p, loop) || acted;
    }
    if (!acted) p.dev().QuietPoll(p.machine);
  }
}

}  // namespace orvex
