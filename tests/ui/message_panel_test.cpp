/*
 * Checks the message panel: the text it shows, the two-button questions asked in it, and which
 * mouse presses count as an answer. Most tests link the panel code in and drive a Program from a
 * timed input script, so a call that waits for the mouse is fed by that script while it blocks.
 * The "Save as" test runs the whole program instead and compares the shots it leaves. Both ways
 * judge the panel by single pixels of the screen.
 */
#include "ui/message_panel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "backends/replay/replay_devices.h"
#include "shell/startup.h"
#include "support/program_fixture.h"
#include "support/replay_harness.h"
#include "ui/beep.h"
#include "ui/mouse.h"
#include "ui/workspace.h"

namespace orvex {
namespace {

// Set before each wait and kept when the script runs out first, since WaitForChoice then leaves by
// ReplayEnded and returns nothing.
constexpr int kNoAnswer = -1;

// A script that does not parse is reported by an EXPECT, as gtest's ASSERT macros cannot be used
// in a constructor; the set-up goes on regardless.
struct Panel : test::ProgramOnReplay {
  explicit Panel(const std::string& text) : ProgramOnReplay(text) {
    EXPECT_TRUE(parsed);
    test::StartWorkspace(program);
  }
  uint8_t At(int x, int y) { return GetPixel(program.screen(), x, y); }
  // Looks at 70 x 49 pixels, 246 to 315 by 83 to 131. The frame just outside, at 245 and 316 and
  // at 82 and 132, has colour 47 and must stay out of the range.
  bool InteriorBlank() {
    for (int y = 83; y <= 131; ++y)
      for (int x = 246; x <= 315; ++x)
        if (At(x, y) != 0) return false;
    return true;
  }
};

// Each call makes another directory, so a test has to keep the path it got.
std::filesystem::path ShotDir() { return test::TempDir("panel"); }

TEST(WaitForChoice, AnswersByButtonAndPositionOnly) {
  struct Case {
    const char* name;
    const char* input;  // from t = 10, with the pointer put at (280, 119) at t = 0
    int answer;
    // Unused in the rows without an answer, where it is 0.
    uint16_t x;  // where the pointer stays
  } cases[] = {
      {"left at 278", "move 278 119\nwait 5\npress left\n", kAnswerLeft, 278},
      {"left at 282", "move 282 119\nwait 5\npress left\n", kAnswerRight, 282},
      {"left at 279", "move 279 119\nwait 5\npress left\n", kNoAnswer, 0},
      {"left at 280", "press left\n", kNoAnswer, 0},
      {"left at 281", "move 281 130\nwait 5\npress left\n", kNoAnswer, 0},
      {"right over the left button", "move 250 115\nwait 5\npress right\n", kAnswerCancelled, 250},
      {"right over the right button", "move 300 115\nwait 5\npress right\n", kAnswerCancelled, 300},
      {"right in the gap", "press right\n", kAnswerCancelled, 280},
      {"both buttons", "move 260 119\nwait 5\npress left\npress right\n", kNoAnswer, 0},
      {"both, then the right released", "move 260 119\nwait 5\npress left\npress right\nwait 20\nrelease right\n",
       kAnswerLeft, 260},
      {"middle", "move 260 119\nwait 5\npress middle\n", kNoAnswer, 0},
      {"confined at the left", "move 1 1\nwait 5\npress left\n", kAnswerLeft, 247},
      {"confined at the right", "move 320 200\nwait 5\npress left\n", kAnswerRight, 314},
  };
  for (const Case& c : cases) {
    // Once answered, the pointer is moved to the screen's corner.
    std::string script = std::string("wait 10\n") + c.input + "wait 50\n";
    // For "left at 278" the press comes at 15, this move at 65 and the end at 165. The first read
    // after the answer thus still sees 278, and the pause carries the run past the move.
    if (c.answer != kNoAnswer) script += "move 1 1\nwait 100\n";
    test::ProgramOnReplay r(script);
    ASSERT_TRUE(r.parsed) << c.name;
    Program& p = r.program;
    // No workspace or buttons are drawn here, so the answer can depend only on the pointer and the
    // mouse buttons.
    MouseInit(p);
    int answer = kNoAnswer;
    try {
      answer = WaitForChoice(p);
    } catch (const ReplayEnded&) {
    }
    EXPECT_EQ(answer, c.answer) << c.name;
    if (answer == kNoAnswer) continue;
    uint16_t x = 0, y = 0;
    MouseRead(p, x, y);
    EXPECT_EQ(x, c.x) << c.name << ": the pointer stays where the answer was given";
    Pause(p, 100);
    MouseRead(p, x, y);
    EXPECT_EQ(x, 1) << c.name << ": the whole screen is free again";
    EXPECT_EQ(y, 1) << c.name;
  }
}

TEST(Questions, ShowTwoButtonsAndLeaveThePanelBlank) {
  std::filesystem::path shot = ShotDir() / "question.png";
  Panel w("wait 5\nshot " + shot.string() + "\nwait 5\nmove 300 125\nwait 5\npress left\nwait 100\n");
  Program& p = w.program;
  // Puts text in the panel first, so that finding it blank after the answer shows the question
  // cleared it.
  ShowMessage(p, "Choose NEW", "or LOAD");
  EXPECT_EQ(AskSaveCurrent(p), kAnswerRight);
  EXPECT_TRUE(w.InteriorBlank());
  EXPECT_EQ(w.At(245, 82), 47);
  EXPECT_EQ(w.At(316, 132), 47);
  EXPECT_TRUE(PointerVisible(w.machine.mouse));

  ScreenImage during = test::ReadShot(shot);
  // Opposite corners of each button's edge (15) and filling (5), then the gap and the margin
  // around them. The left button covers 247 to 278, the right one 282 to 314.
  struct Case {
    int x, y, colour;
  } cases[] = {
      {247, 109, 15}, {278, 130, 15}, {248, 110, 5}, {277, 129, 5}, {282, 109, 15},
      {314, 130, 15}, {283, 110, 5},  {313, 129, 5}, {279, 120, 0}, {281, 120, 0},
      {246, 131, 0},  {315, 131, 0},  {315, 109, 0}, {246, 108, 0}, {245, 82, 47},
  };
  for (const Case& c : cases) EXPECT_EQ(test::At(during, c.x, c.y), c.colour) << c.x << "," << c.y;
}

// With the widest names the "Save as" question and its answer change the
// panel's interior only: before the second SAVE, while the question shows,
// and after it has saved, every other pixel is the same.
TEST(Questions, SaveAsWithTheWidestNamesStaysInsideThePanel) {
  // Ends with the first SAVE answered by the left button, 262 being within 247 to 278, so the name
  // typed next goes to the program.
  const std::string start =
      "wait 20\nclick 160 175\nwait 300\nclick 300 153\nwait 600\nmove 102 103\nwait 50\nclick 102 103\n"
      "wait 600\nclick 100 100\nwait 300\nclick 262 153\nwait 500\nclick 262 119\nwait 500\n";
  for (const char* name : {"mmmmmmmmm", "WWWWWWWWW", "@@@@@@@@@", "%%%%%%%%%", "#########", "MMMMMMMMM"}) {
    test::ReplayRun run = test::RunReplay(start + "type " + name +
                                          "\nkey enter\nwait 1000\nclick 100 130\nwait 300\nshot before.png\n"
                                          "click 262 153\nwait 500\nclick 262 119\nwait 500\nshot question.png\n"
                                          "click 262 119\nwait 1000\nshot after.png\n");
    ASSERT_EQ(run.status, 124) << name << ": " << run.err;
    EXPECT_TRUE(std::filesystem::exists(run.dir / (std::string(name) + ".TPS"))) << name;
    ScreenImage before = test::ReadShot(run.dir / "before.png"), question = test::ReadShot(run.dir / "question.png"),
                after = test::ReadShot(run.dir / "after.png");
    // Guards against an empty question, which would pass the comparison outside the panel just as
    // well.
    int nameInk = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        bool interior = x >= 246 && x <= 315 && y >= 83 && y <= 131;
        nameInk += interior && y >= 92 && y <= 102 && test::At(question, x, y) == 13;
        if (interior) continue;
        // An ASSERT, so that a stray change stops at its first pixel instead of reporting up to
        // 60570 of them.
        ASSERT_EQ(test::At(question, x, y), test::At(before, x, y)) << name << " question at " << x << "," << y;
        ASSERT_EQ(test::At(after, x, y), test::At(before, x, y)) << name << " after at " << x << "," << y;
      }
    EXPECT_GT(nameInk, 60) << name << ": the second line shows the name";
  }
}

TEST(ShowMessage, ReplacesThePanelWholly) {
  Panel once("wait 10\n"), twice("wait 10\n");
  ShowMessage(once.program, "Click to", "set pixel");
  ShowMessage(twice.program, "Save current", "sprite?");
  ShowChoiceButtons(twice.program, "Yes", "No");
  ShowMessage(twice.program, "Click to", "set pixel");
  EXPECT_TRUE(once.program.screen().pixels == twice.program.screen().pixels);
  // Two blank panels would be equal too.
  EXPECT_FALSE(once.InteriorBlank());
}

}  // namespace
}  // namespace orvex
