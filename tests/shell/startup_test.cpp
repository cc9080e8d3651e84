/*
 * Checks how the program starts: which arguments silence it, and how it ends when the mouse or VGA
 * is missing. The option test calls ReadOptions on a program held in the test process, while the
 * device tests run whole replays and compare exit status, console text and log. The last test
 * catches the ProgramStop that RuntimeError throws.
 */
#include <gtest/gtest.h>

#include "machine/stop.h"
#include "shell/startup.h"
#include "support/program_fixture.h"
#include "support/replay_harness.h"

namespace orvex {
namespace {

using test::RunReplay;

TEST(ReadOptions, OnlyAnExactFirstSwitchSilences) {
  struct Case {
    std::vector<std::string> args;
    bool soundOn;
  } cases[] = {
      {{}, true},          {{"-s"}, false}, {{"-S"}, false}, {{"-s", "more", "words"}, false}, {{"word", "-s"}, true},
      {{"-silent"}, true}, {{"/s"}, true},  {{""}, true},
  };
  for (const Case& c : cases) {
    // A fresh program for each case, so soundOn can't carry over from the one before.
    test::ProgramOnReplay r;
    r.program.args = c.args;
    ReadOptions(r.program);
    EXPECT_EQ(r.program.state.soundOn, c.soundOn) << (c.args.empty() ? "(none)" : c.args[0]);
  }
}

TEST(Startup, WithoutAMouseTwoLinesAndExitZero) {
  const std::string lines =
      "This program requires a Microsoft mouse or compatible.\n"
      "Please read ORVEN.DOC for details.\n";
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-s"}}) {
    test::ReplayRun run = RunReplay("nomouse\nwait 1000\nshot never.png\n", args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, lines);
    EXPECT_EQ(run.log, "0 exit 0\n");
    EXPECT_FALSE(std::filesystem::exists(run.dir / "never.png"));  // it ended before
  }
  // With both devices missing the mouse message wins and the status is 0, so the mouse has to be
  // checked before the graphics start.
  test::ReplayRun both = RunReplay("nomouse\nnovga\n");
  EXPECT_EQ(both.status, 0);
  EXPECT_EQ(both.out, lines);
}

TEST(Startup, WithoutVgaTheGraphicsErrorAndExitOne) {
  test::ReplayRun run = RunReplay("novga\nwait 1000\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "BGI Error: Graphics not initialized (use InitGraph)\n");
  EXPECT_EQ(run.log, "0 exit 1\n");
}

}  // namespace
}  // namespace orvex

namespace orvex {
namespace {

TEST(Startup, AFatalRunTimeStopNamesItsErrorAndPlaceAndExitsWithIt) {
  try {
    RuntimeError(203, "HeapBlock");
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.code, 203);
    EXPECT_EQ(stop.console, "Runtime error 203 at HeapBlock.\n");
  }
}

}  // namespace
}  // namespace orvex
