#include "editor/editor_loop.h"

#include "canvas/program.h"
#include "editor/size_picker.h"
#include "files/prompt.h"
#include "files/sprite_file.h"
#include "tools/current_tool.h"
#include "tools/flip.h"
#include "ui/beep.h"
#include "ui/message_panel.h"
#include "ui/mouse.h"
#include "ui/workspace.h"

namespace orvex {
namespace {

// What the loop keeps from one poll to the next besides EditorState.
struct Loop {
  uint16_t x = 0, y = 0;
  bool quitRequested = false;

  // The one region this poll clicked in (ClickedIn), or kNoRegion.
  uint16_t clicked = kNoRegion;

  bool Clicked(uint16_t region) const { return region == clicked; }
  bool ClickedAmong(uint16_t first, uint16_t last) const { return clicked >= first && clicked <= last; }
};

// The buttons that choose a tool, each with its tone.
struct ToolButton {
  uint16_t region;
  uint16_t hz;
  uint8_t tool;
};
constexpr ToolButton kToolButtons[] = {
    {kRegionDraw, 220, kToolDraw},     {kRegionFill, 620, kToolFill}, {kRegionLine, 440, kToolLine},
    {kRegionCircle, 770, kToolCircle}, {kRegionRect, 550, kToolRect},
};

void ChooseTool(Program& p, const ToolButton& button) {
  Beep(p, button.hz);
  SelectTool(p, button.tool);
  Pause(p, 200);
}

// Before EXIT, LOAD or NEW drop the sprite: a changed one is offered for
// saving. False when the question was cancelled.
bool OfferToSave(Program& p) {
  uint16_t answer = SaveQuestion(p);
  if (answer == kAnswerLeft) SaveCurrentSprite(p);
  return answer != kAnswerCancelled;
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
  if (OfferToSave(p))
    loop.quitRequested = true;
  else
    BackToDraw(p);
}

void Load(Program& p) {
  Beep(p, 1010);
  if (!p.state.spriteExists) {
    LoadWithRetry(p);
    if (p.state.spriteExists)
      SelectTool(p, kToolDraw);
    else
      ShowMessage(p, "Choose NEW", "or LOAD");
    Pause(p, 200);
    return;
  }
  if (OfferToSave(p)) LoadWithRetry(p);
  BackToDraw(p);
}

void New(Program& p) {
  if (!p.state.spriteExists) {
    NewSpriteSteps(p);
    return;
  }
  Beep(p, 880);
  if (OfferToSave(p))
    NewSpriteSteps(p);
  else
    BackToDraw(p);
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

// The sprite cell under the pointer, handed to the current tool; a click
// beside the sprite changes nothing.
bool ClickOnCanvas(Program& p, const Loop& loop) {
  const EditorState& st = p.state;
  // Unsigned, so the area's top row (y = 34) lands below the last row.
  uint16_t cell = static_cast<uint16_t>(st.cellSize);
  int i = static_cast<uint16_t>(loop.x - 2) / cell;
  int j = static_cast<uint16_t>(loop.y - 35) / cell;
  if (i >= st.spriteWidth || j >= st.spriteHeight) return false;
  return ClickWithCurrentTool(p, static_cast<int16_t>(i), static_cast<int16_t>(j));
}

// True when the click picked another colour of the bank.
bool SelectColumn(Program& p, uint16_t column) {
  EditorState& st = p.state;
  if (column == st.colourColumn) return false;
  MouseHide(p);
  UnmarkColumn(p, st.colourColumn);
  st.colourColumn = column;
  MarkColumn(p, column);
  MouseShow(p);
  return true;
}

// True when the click picked another bank; the strip shows its colours, the
// column stays.
bool SelectBank(Program& p, uint16_t bank) {
  EditorState& st = p.state;
  if (bank == st.colourBank) return false;
  MouseHide(p);
  UnmarkBank(p, st.colourBank);
  st.colourBank = bank;
  MarkBank(p, bank);
  DrawColourStrip(p, static_cast<uint16_t>(bank * 16));
  MouseShow(p);
  return true;
}

// True when the click picked another colour or bank.
bool SelectColour(Program& p, const Loop& loop) {
  if (loop.ClickedAmong(0, 15)) return SelectColumn(p, loop.clicked);
  if (loop.ClickedAmong(kRegionFirstBank, kRegionLastBank))
    return SelectBank(p, static_cast<uint16_t>(loop.clicked - kRegionFirstBank));
  return false;
}

// EXIT, LOAD, NEW, and SAVE once there is a sprite; false for any other
// click.
bool FileCommand(Program& p, Loop& loop) {
  if (loop.Clicked(kRegionExit))
    Exit(p, loop);
  else if (loop.Clicked(kRegionLoad))
    Load(p);
  else if (loop.Clicked(kRegionNew))
    New(p);
  else if (p.state.spriteExists && loop.Clicked(kRegionSave))
    Save(p);
  else
    return false;
  return true;
}

// The tool buttons and FLIP; false for any other click.
bool ToolCommand(Program& p, const Loop& loop) {
  for (const ToolButton& button : kToolButtons)
    if (loop.Clicked(button.region)) {
      ChooseTool(p, button);
      return true;
    }
  if (!loop.Clicked(kRegionFlip)) return false;
  Flip(p);
  return true;
}

// True unless the click changed nothing.
bool Command(Program& p, Loop& loop) {
  // The tools are inert until there is a sprite to use them on.
  bool tools = p.state.tool != kToolNone;
  // The editing area comes last; the buttons' tests before it run only
  // when one of them will hold.
  if (!loop.ClickedAmong(kRegionExit, kRegionFlip))
    return tools && loop.Clicked(kRegionEditingArea) && ClickOnCanvas(p, loop);
  return FileCommand(p, loop) || (tools && ToolCommand(p, loop));
}

// The selection marks on colour 15 of bank 0, and the pointer over the
// whole screen from its middle.
void StartEditing(Program& p) {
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
}

// Reads the pointer and the region clicked. Closing the window is a click
// on EXIT, so a changed sprite is offered for saving first.
void ReadClick(Program& p, Loop& loop) {
  uint16_t buttons = MouseRead(p, loop.x, loop.y);
  loop.clicked = ClickedIn(loop.x, loop.y, buttons);
  if (p.dev().CloseRequested(p.machine)) loop.clicked = kRegionExit;
}

// True unless the poll changed nothing. Without a click none of the tests
// can hold.
bool RespondToClick(Program& p, Loop& loop) {
  if (loop.clicked == kNoRegion) return false;
  bool acted = SelectColour(p, loop);
  return Command(p, loop) || acted;
}

// `attempt` under the sprite's present name, then under a new one typed in
// for as long as it fails and "Retry?" is answered Yes.
void RetryUnderNewNames(Program& p, const char* verb, void (*attempt)(Program&, bool&)) {
  bool failed = false;
  attempt(p, failed);
  while (failed) {
    if (AskRetry(p) != kAnswerLeft) break;
    PromptFileName(p, verb);
    attempt(p, failed);
  }
}

}  // namespace

uint16_t SaveQuestion(Program& p) { return p.state.modified ? AskSaveCurrent(p) : kAnswerRight; }

void SaveCurrentSprite(Program& p) {
  if (!p.state.fileNamed || AskSaveAs(p) != kAnswerLeft) PromptFileName(p, "save");
  RetryUnderNewNames(p, "save", SaveSprite);
}

void LoadWithRetry(Program& p) {
  PromptFileName(p, "load");
  RetryUnderNewNames(p, "load", LoadSprite);
}

void BackToDraw(Program& p) {
  SelectTool(p, kToolDraw);
  Pause(p, 200);
}

void EditorLoop(Program& p) {
  StartEditing(p);
  Loop loop;
  while (!loop.quitRequested) {
    ReadClick(p, loop);
    // A poll that changed nothing leaves everything as it found it, so the
    // next one, with the same input, does the same.
    if (!RespondToClick(p, loop)) p.dev().QuietPoll(p.machine);
  }
}

}  // namespace orvex
