/*
 * Drives the editor with scripted mouse input and checks what comes out: exit status, tones,
 * canvas pixels and the message panel. Most tests build a Session, a script that grows input by
 * input and gets a shot after each step while a sprite is on the canvas. Check replays that
 * script, finds the shots under the names the Session gave them and compares the final screen with
 * the Case. The last test calls EditorLoop directly, on devices that report a close request at a
 * set time.
 */
#include "editor/editor_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "backends/replay/replay_devices.h"
#include "canvas/program.h"
#include "machine/machine.h"
#include "script/script.h"
#include "script/script_reader.h"
#include "shell/startup.h"
#include "support/forwarding_devices.h"
#include "support/program_fixture.h"
#include "support/replay_harness.h"
#include "ui/message_panel.h"
#include "ui/mouse.h"
#include "ui/workspace.h"

namespace orvex {
namespace {

using test::At;
using test::ExpectCanvas;

struct Point {
  int x, y;
};
// Button centres, 1-based as the script gives them.
constexpr Point kExit{262, 140}, kLoad{299, 140}, kSave{262, 153}, kNew{299, 153}, kDraw{262, 166}, kFill{299, 166},
    kLine{262, 179}, kCircle{299, 179}, kRect{262, 192}, kFlip{299, 192}, kYes{262, 120}, kNo{298, 120};

// The boxes lie 15 pixels apart, so column 3 is clicked at x = 55. A colour is bank * 16 + column:
// bank 5 with column 3 draws in 83.
Point ColourBox(int i) { return {15 * i + 10, 23}; }
Point BankBox(int i) { return {15 * i + 10, 6}; }

// A script for the whole program: the title screen is clicked away first.
// While a sprite is on the canvas every step is followed by a shot, and
// every one of them is checked against the preview.
struct Session {
  std::string script = "wait 10\nclick 160 175\nwait 300\n";
  // Both stay 0 until New sets them, and Cell divides by them, so CellAt may only follow New.
  int w = 0, h = 0;
  // While this is true, Step adds a shot that Check compares as a w x h sprite, so it has to be
  // false whenever something else is drawn on the canvas.
  bool canvas = false;
  bool named = false;  // a file name was typed
  // Numbers the automatic shots from 0; Check walks the same range to find their files.
  int steps = 0;

  // The largest whole cell with which the sprite fits into 240 x 160 screen pixels: 10 x 10 gives
  // min(24, 16) = 16, and 30 x 20 gives 8.
  int Cell() const { return std::min(240 / w, 160 / h); }
  // The shot comes right after the text, so the text should end with a wait long enough for the
  // program to have drawn its response.
  Session& Step(const std::string& text) {
    script += text;
    if (canvas) script += "shot step" + std::to_string(steps++) + ".png\n";
    return *this;
  }
  Session& Click(Point at, int wait = 500) {
    return Step("click " + std::to_string(at.x) + " " + std::to_string(at.y) + "\nwait " + std::to_string(wait) + "\n");
  }
  // Aims at the middle of a cell, the first cell starting at (2, 35): cell (1, 1) of a 10 x 10
  // sprite is clicked at (26, 59).
  Session& CellAt(int i, int j) { return Click({2 + i * Cell() + Cell() / 2, 35 + j * Cell() + Cell() / 2}, 300); }
  // Answers a question that opens the file name prompt; no shot while its
  // band covers the canvas.
  Session& ClickIntoPrompt(Point at) {
    // Goes round Step, which would add a shot here while canvas is true. The wait can be short
    // because TypeName waits another 300 ms before it types.
    script += "click " + std::to_string(at.x) + " " + std::to_string(at.y) + "\nwait 10\n";
    return *this;
  }
  Session& RightClick() { return Step("press right\nwait 50\nrelease right\nwait 500\n"); }
  Session& Shot(const std::string& name) {
    script += "shot " + name + ".png\n";
    return *this;
  }
  // NEW into the size picker; the canvas is the picker's until a size is taken.
  Session& Picker() {
    // Cleared before the click, or Step would take a shot of the picker and Check would read it as
    // a sprite. A case that expects NEW to stop at its question uses Click(kNew) instead and keeps
    // its shots.
    canvas = false;
    return Click(kNew, 700);
  }
  Session& New(int width, int height) {
    Picker();
    // The size and the flag are set before the last Step, so that the shot it adds is already
    // checked at the new size.
    w = width;
    h = height;
    canvas = true;
    // The picker counts 3 screen pixels per sprite pixel from (30, 55), so 10 x 10 is picked at
    // (60, 85).
    std::string corner = std::to_string(30 + 3 * width) + " " + std::to_string(55 + 3 * height);
    return Step("move " + corner + "\nwait 50\npress left\nwait 50\nrelease left\nwait 600\n");
  }
  // The file name prompt reads typed keys once its band is up; the failure
  // report of a file operation takes a few seconds before "Retry?".
  Session& TypeName(const std::string& name) {
    // Makes Check skip its test that no sprite file was written.
    named = true;
    return Step("wait 300\ntype " + name + "\nkey enter\nwait 3000\n");
  }
};

// The loop's own tones; file work adds its own, which these tests leave out.
std::vector<int> LoopBeeps(const std::string& log) {
  // Tones are dropped by frequency alone, so an expected list can't contain any of these three.
  const std::set<int> fileWork = {990, 1210, 4000};
  std::vector<int> beeps;
  for (int hz : test::Beeps(log))
    if (!fileWork.count(hz)) beeps.push_back(hz);
  return beeps;
}

bool SamePanel(const ScreenImage& a, const ScreenImage& b) {
  // These bounds take in the question buttons as well as the text, since kYes and kNo lie inside
  // them.
  for (int y = 83; y <= 131; ++y)
    for (int x = 246; x <= 315; ++x)
      if (At(a, x, y) != At(b, x, y)) return false;
  return true;
}

struct Cell {
  int i, j, colour;
};
struct Pixel {
  int x, y, colour;
};

// What one script must lead to. For a run that doesn't exit, leaving out the cells means that a
// sprite on the canvas must end up all black, while empty pixels and a null samePanel check
// nothing.
struct Case {
  const char* name;
  Session run;
  std::vector<int> beeps;
  int status;                       // 0 when EXIT was accepted, 124 when the program still runs
  std::vector<Cell> cells = {};     // the sprite's non-black pixels at the end
  std::vector<Pixel> pixels = {};   // screen pixels at the end
  const char* samePanel = nullptr;  // an earlier shot whose message panel the end shows again
};

void Check(const Case& c) {
  Session run = c.run;
  // This shot is the last thing in the script, so it is there only if the program is still running
  // by then. That is why everything read from it waits for a nonzero status.
  run.Shot("end");
  test::ReplayRun r = test::RunReplay(run.script);
  SCOPED_TRACE(c.name);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_EQ(LoopBeeps(r.log), c.beeps) << r.log;
  for (int n = 0; n < run.steps; ++n) {
    std::string shot = "step" + std::to_string(n) + ".png";
    bool taken = std::filesystem::exists(r.dir / shot);
    // After an accepted EXIT the rest of the script is not played, so with status 0 later shots
    // may be missing. A run that goes on to the end must have them all.
    EXPECT_TRUE(taken || c.status == 0) << shot;
    if (taken) ExpectCanvas(test::ReadShot(r.dir / shot), run.w, run.h, shot);
  }
  if (!run.named) {
    for (const auto& entry : std::filesystem::directory_iterator(r.dir))
      EXPECT_NE(entry.path().extension(), ".TPS") << "nothing is saved without a typed name";
  }
  if (c.status != 0) {
    ScreenImage end = test::ReadShot(r.dir / "end.png");
    if (run.canvas) {
      std::vector<int> sprite = ExpectCanvas(end, run.w, run.h, "end");
      // The sprite is compared row by row, cell (i, j) at j * w + i. Starting from zeros makes a
      // stray coloured cell fail even though the case doesn't list it.
      std::vector<int> want(sprite.size(), 0);
      for (const Cell& k : c.cells) want[static_cast<std::size_t>(k.j * run.w + k.i)] = k.colour;
      EXPECT_EQ(sprite, want);
    }
    for (const Pixel& p : c.pixels) EXPECT_EQ(At(end, p.x, p.y), p.colour) << p.x << "," << p.y;
    if (c.samePanel != nullptr) {
      EXPECT_TRUE(SamePanel(end, test::ReadShot(r.dir / (std::string(c.samePanel) + ".png"))));
    }
  }
}

// Two samples towards the left end of the panel and two towards the right, below the text, where a
// question has its Yes and No buttons.
const std::vector<Pixel> kQuestionUp = {{247, 109, 15}, {250, 127, 5}, {314, 130, 15}, {310, 127, 5}};
// The corner and far ends of the picker's rulers, then a corner of its size preview. The rulers
// reach 30 + 3 * 60 = 210 and 55 + 3 * 40 = 175, the largest size being 60 x 40.
const std::vector<Pixel> kPickerUp = {{30, 55, 15}, {210, 55, 15}, {30, 175, 15}, {250, 37, 10}};

// EXIT serves as the probe for whether a sprite counts as changed: if it doesn't, the program ends
// with status 0, and if it does, the run stays on the question with status 124. The tones show
// which buttons were acted on, as a tool button that is inert gives none.
TEST(EditorLoop, Commands) {
  // In "EXIT cancelled: DRAW again" the CIRCLE centre is pending at (2, 2) when EXIT is clicked.
  // Were CIRCLE still active after the cancel, the second click on that cell would end the circle
  // on its centre and restore black; the expected 15 shows that DRAW painted it.
  const Case cases[] = {
      {"EXIT without a sprite ends at once", Session().Click(kExit), {}, 0},
      {"EXIT with an unchanged sprite", Session().New(10, 10).Click(kExit), {220}, 0},
      {"EXIT with a changed sprite asks",
       Session().New(10, 10).CellAt(1, 1).Click(kExit),
       {220},
       124,
       {{1, 1, 15}},
       kQuestionUp},
      {"EXIT answered No", Session().New(10, 10).CellAt(1, 1).Click(kExit).Click(kNo), {220}, 0},
      {"EXIT after a save that was given up",
       Session().New(10, 10).CellAt(1, 1).Click(kExit).ClickIntoPrompt(kYes).TypeName("nodir/pic").Click(kNo),
       {220},
       0},
      {"EXIT cancelled: DRAW again",
       Session().New(10, 10).Click(kDraw).Shot("hint").Click(kCircle).CellAt(2, 2).Click(kExit).RightClick().CellAt(2,
                                                                                                                    2),
       {220, 770, 220},
       124,
       {{2, 2, 15}},
       {},
       "hint"},
      {"NEW without a sprite: no beep, the picker", Session().Picker(), {}, 124, {}, kPickerUp},
      {"NEW over a changed sprite, No: dropped",
       Session().New(10, 10).CellAt(1, 1).Picker().Click(kNo, 700),
       {880},
       124,
       {},
       kPickerUp},
      {"NEW cancelled keeps the sprite",
       Session().New(10, 10).CellAt(1, 1).Click(kNew).RightClick(),
       {880},
       124,
       {{1, 1, 15}}},
      {"LOAD beeps even when cancelled",
       Session().New(10, 10).CellAt(1, 1).Click(kLoad).RightClick(),
       {1010},
       124,
       {{1, 1, 15}}},
      {"LOAD without a sprite fails: tools stay inert",
       Session()
           .Shot("start")
           .Click(kLoad, 10)
           .TypeName("nosuch")
           .Click(kNo)
           .Click(kDraw)
           .Click(kFill)
           .Click(kLine)
           .Click(kCircle)
           .Click(kRect)
           .Click(kFlip)
           .Click(kSave)
           .Click({60, 100}),
       {1010},
       124,
       {},
       {{59, 99, 0}, {2, 35, 0}, {243, 197, 0}},
       "start"},
      {"SAVE without a sprite does nothing", Session().Click(kSave).Click(kExit), {}, 0},
      {"SAVE of an unchanged sprite still asks", Session().New(10, 10).Click(kSave), {880}, 124, {}, kQuestionUp},
      {"SAVE answered No saves nothing", Session().New(10, 10).Click(kSave).Click(kNo).Click(kExit), {880, 220}, 0},
      {"tool buttons",
       Session()
           .New(10, 10)
           .Click(kDraw)
           .Click(kFill)
           .Click(kLine)
           .Click(kCircle)
           .Click(kRect)
           .Click(kFlip)
           .RightClick(),
       {220, 620, 440, 770, 550, 660},
       124},
      {"FLIP marks the sprite changed",
       Session().New(10, 10).Click(kFlip).Click(kYes).Click(kExit),
       {660, 220},
       124,
       {},
       kQuestionUp},
  };
  for (const Case& c : cases) Check(c);
}

// A 10 x 10 sprite (cells of 16 pixels) and a click on its cell (9, 9) that
// changes nothing, so NEW asks no question; without shots, which are
// checked at the last size.
Session TwoSizes() {
  Session run;
  // Picker leaves w and h at 0, so CellAt can't be used and the points are written out: (60, 85)
  // picks 10 x 10, and (154, 187) is 2 + 9 * 16 + 8 and 35 + 9 * 16 + 8. Colour 0 on a black cell
  // is what makes that click change nothing.
  run.Picker();
  return run.Step("move 60 85\nwait 50\npress left\nwait 50\nrelease left\nwait 600\n")
      .Click(ColourBox(0))
      .Click({154, 187}, 300);
}

// A click maps to a cell by whole division from (2, 35). With cells of 16, x = 17 gives 15 / 16 =
// 0 and x = 18 gives 16 / 16 = 1, while x = 162 gives 10 and is outside the sprite.
TEST(EditorLoop, CellsUnderThePointer) {
  // A 10 x 10 sprite has cells of 16 pixels: x 2..161, y 35..194.
  const Case cases[] = {
      {"clicks at the cells' edges; the area's top row and the rest of the area are ignored",
       Session()
           .New(10, 10)
           .Click({20, 34})
           .Click({3, 35})
           .Click({17, 35})
           .Click({18, 35})
           .Click({161, 194})
           .Click({162, 100})
           .Click({100, 195})
           .Click({244, 196})
           .Click({3, 196}),
       {},
       124,
       {{0, 0, 15}, {1, 0, 15}, {9, 9, 15}}},
      {"a held button paints a stroke",
       Session().New(30, 20).Step("move 14 47\nwait 20\npress left\nwait 20\nmove 22 47\nwait 20\nmove 46 63\nwait 20\n"
                                  "release left\nwait 20\nmove 70 91\nwait 100\n"),
       {},
       124,
       {{1, 1, 15}, {2, 1, 15}, {5, 3, 15}}},
      {"a new sprite of another size takes its cells by its own cell size",
       TwoSizes().New(30, 20).Click(ColourBox(15)).CellAt(29, 19).CellAt(3, 2),
       {880},
       124,
       {{3, 2, 15}, {29, 19, 15}}},
      {"DRAW on a cell of the same colour changes nothing",
       Session().New(10, 10).Click(ColourBox(0)).CellAt(3, 3).Click(kExit),
       {220},
       0},
      {"FILL on the drawing colour changes nothing and goes back to DRAW",
       Session().New(10, 10).Click(ColourBox(0)).Click(kFill).CellAt(3, 3).Click(ColourBox(15)).CellAt(5, 5),
       {620},
       124,
       {{5, 5, 15}}},
      {"FILL on the drawing colour leaves the sprite unchanged",
       Session().New(10, 10).Click(ColourBox(0)).Click(kFill).CellAt(3, 3).Click(kExit),
       {620, 220},
       0},
      {"CIRCLE ending on its centre restores it and marks the sprite changed",
       Session().New(10, 10).Click(kCircle).CellAt(4, 4).CellAt(4, 4).Click(kExit),
       {770, 220},
       124,
       {},
       kQuestionUp},
      {"CIRCLE abandoned keeps its centre marker",
       Session().New(10, 10).Click(kCircle).CellAt(4, 4).Click(kDraw),
       {770, 220},
       124,
       {{4, 4, 15}}},
      {"a second point outside the sprite leaves the first pending",
       Session().New(10, 10).Click(kCircle).CellAt(4, 4).Click({200, 100}).Click({100, 34}).CellAt(4, 4),
       {770},
       124,
       {}},
      {"a new bank keeps the column; the marks follow the selection",
       Session()
           .New(10, 10)
           .Click(BankBox(5))
           .CellAt(0, 0)
           .Click(ColourBox(3))
           .CellAt(1, 0)
           .Click(BankBox(5))
           .Click(ColourBox(3)),
       {},
       124,
       {{0, 0, 95}, {1, 0, 83}},
       {{79, 3, 12},
        {91, 10, 12},
        {4, 3, 0},
        {16, 10, 0},
        {49, 14, 12},
        {61, 32, 12},
        {229, 14, 0},
        {241, 32, 0},
        {10, 23, 80},
        {235, 23, 95},
        {10, 6, 0},
        {85, 6, 80}}},
  };
  for (const Case& c : cases) Check(c);
}

// The headless devices with a window whose close box is clicked once, at
// `closeAt` ms; as on a desktop, every poll is taken.
class ClosingDevices final : public test::ForwardingDevices {
 public:
  ClosingDevices(ReplayDevices& inner, uint64_t closeAt) : ForwardingDevices(inner, false), closeAt_(closeAt) {}
  bool CloseRequested(Machine&) override {
    // The request is reported once. Repeating it on each later poll would bring the question back
    // after it was cancelled.
    if (closed_ || inner_.now() < closeAt_) return false;
    closed_ = true;
    return true;
  }

 private:
  uint64_t closeAt_;
  bool closed_ = false;
};

// With a changed sprite, the waits before the painting click add up to 1160 ms, so the sprite is
// changed before the close at 1500. The answer follows at least 1000 ms after that click, when the
// question is up.
TEST(EditorLoop, ClosingTheWindowIsAClickOnExit) {
  struct Closing {
    const char* name;
    const char* script;  // from t = 10, the loop having started at 0; the window is closed at t = 1500
    bool ends;
    bool asked;
  } cases[] = {
      {"no sprite", "wait 2000\n", true, false},
      {"an unchanged sprite", "click 299 153\nwait 600\npress left\nwait 50\nrelease left\nwait 2000\n", true, false},
      {"a changed sprite, the question cancelled",
       "click 299 153\nwait 600\npress left\nwait 50\nrelease left\nwait 500\nclick 20 40\nwait 1000\n"
       "press right\nwait 50\nrelease right\nwait 1000\n",
       false, true},
      {"a changed sprite, answered No",
       "click 299 153\nwait 600\npress left\nwait 50\nrelease left\nwait 500\nclick 20 40\nwait 1000\n"
       "click 298 120\nwait 1000\n",
       true, true},
  };
  for (const Closing& c : cases) {
    Script script;
    std::string error;
    ASSERT_TRUE(ReadScriptText(std::string("wait 10\n") + c.script, script, error)) << error;
    ReplayDevices replay(script, nullptr, stdout);
    ClosingDevices devices(replay, 1500);
    Machine machine(devices);
    Program p(machine, {});
    test::StartWorkspace(p);
    // Puts text in the panel beforehand, so that a blank panel at the end can only come from
    // something drawn during the loop.
    ShowMessage(p, "Choose NEW", "or LOAD");
    // Stays false if the script runs out first: the devices then throw ReplayEnded out of the
    // loop.
    bool ended = false;
    try {
      EditorLoop(p);
      ended = true;
    } catch (const ReplayEnded&) {
    }
    EXPECT_EQ(ended, c.ends) << c.name;
    // A question leaves the panel blank; the cancelled one is followed by the DRAW hint.
    bool blank = true;
    for (int y = 83; y <= 131; ++y)
      for (int x = 246; x <= 315; ++x) blank = blank && GetPixel(p.screen(), x, y) == 0;
    EXPECT_EQ(blank, c.asked && c.ends) << c.name;
  }
}

}  // namespace
}  // namespace orvex
