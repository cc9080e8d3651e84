/*
 * Checks the replay backend, which drives the program from a text script on a clock counted in
 * script milliseconds. Some tests parse a script with ReadScriptText and inspect the events and
 * times it yields; others call ReplayDevices directly and compare now() after each step; the rest
 * pass whole scripts to RunReplay and judge exit status, error text, log and shots. Status 125
 * marks a script or command that cannot be carried out, 124 a program still running when the
 * script ends, and values above 128 an end by signal or lost display.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backends/replay/replay_devices.h"
#include "files/files_harness.h"
#include "machine/machine.h"
#include "script/script.h"
#include "script/script_reader.h"
#include "support/program_fixture.h"
#include "support/replay_harness.h"
#include "ui/beep.h"
#include "ui/mouse.h"

namespace orvex {
namespace {

using test::ProgramOnReplay;
using test::RunReplay;

TEST(ReplayScript, BadLinesStopBeforeTheProgramWithTheLineNumber) {
  struct Case {
    const char* script;
    const char* where;
  } cases[] = {
      {"wait 10\nfly away\n", "line 2"},
      {"move 0 5\n", "line 1"},
      {"move 321 5\n", "line 1"},
      {"move 5 201\n", "line 1"},
      {"move 5\n", "line 1"},
      {"# note\n\nclick 10 -1\n", "line 3"},
      {"wait -5\n", "line 1"},
      {"wait 1.5\n", "line 1"},
      {"press both\n", "line 1"},
      {"key f11\n", "line 1"},
      {"type caf\xC3\xA9 \xE2\x82\xAC\n", "line 1"},  // the euro sign is not in code page 437
      {"type \xFF\xFE\n", "line 1"},                  // not UTF-8
      {"wait 1\nnomouse\n", "line 2"},
      {"novga\nnomouse\n", "line 2"},
      {"shot\n", "line 1"},
      {"wait 1\nclock 10:00:00.000\n", "line 2"},
      {"move 5 5\nclock 10:00:00.000\n", "line 2"},
      {"clock 24:00:00.000\n", "line 1"},
      {"clock 10:00:00\n", "line 1"},
      {"clock 10:60:00.000\n", "line 1"},
      {"close now\n", "line 1"},
      {"key code 256\n", "line 1"},
      {"key scan up\n", "line 1"},
      {"signal kill\n", "line 1"},
      {"signal\n", "line 1"},
      {"signal int term\n", "line 1"},
      {"wait 1\nsignal INT\n", "line 2"},
      {"display\n", "line 1"},
      {"display lost\n", "line 1"},
      {"display gone now\n", "line 1"},
  };
  for (const Case& c : cases) {
    test::ReplayRun run = RunReplay(c.script);
    EXPECT_EQ(run.status, 125) << c.script;
    EXPECT_NE(run.err.find(c.where), std::string::npos) << c.script << " -> " << run.err;
    // Empty output and an empty log show that the script is checked as a whole first: even with a
    // good first line, a bad second line leaves no trace of a run.
    EXPECT_EQ(run.out, "") << c.script;
    EXPECT_EQ(run.log, "") << c.script;
  }
}

TEST(ReplayScript, UsageErrorsAre125) {
  // std::system returns a wait status, so WEXITSTATUS has to extract the code. A shell that cannot
  // find the binary gives 127, which keeps a wrong path from passing as the expected 125.
  std::string command = std::string(ORVEX_REPLAY_PATH) + " >/dev/null 2>&1";
  EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 125);
  command = std::string(ORVEX_REPLAY_PATH) + " --log >/dev/null 2>&1";
  EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 125);
  command = std::string(ORVEX_REPLAY_PATH) + " /nonexistent/script.txt >/dev/null 2>&1";
  EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 125);
}

// A click expands to Move and Press at one time and Release 50 ms later, and that hold moves the
// script's time on for the lines below. Here the click starts at 5, so its release and both typed
// letters fall at 55, and the keys after "wait 7" at 62.
TEST(ReplayScript, LinesCarryTheSumOfTheWaitsAbove) {
  Script s;
  std::string error;
  ASSERT_TRUE(ReadScriptText("wait 5\nclick 3 4\ntype ab\nwait 7\nkey up\nkey ctrl-break\nwait 0\n", s, error));
  ASSERT_EQ(s.events.size(), 7u);
  EXPECT_EQ(s.events[0].kind, ScriptEvent::Move);
  EXPECT_EQ(s.events[0].time, 5u);
  EXPECT_EQ(s.events[1].kind, ScriptEvent::Press);
  EXPECT_EQ(s.events[2].kind, ScriptEvent::Release);
  EXPECT_EQ(s.events[2].time, 55u);
  EXPECT_EQ(s.events[3].a, 'a');
  EXPECT_EQ(s.events[4].time, 55u);
  EXPECT_EQ(s.events[5].kind, ScriptEvent::ExtendedKey);
  EXPECT_EQ(s.events[5].a, 72);
  EXPECT_EQ(s.events[6].kind, ScriptEvent::Break);
  // 5 + 50 for the click + 7 + 0 = 62: the closing wait counts towards the end of the script but
  // adds no event.
  EXPECT_EQ(s.endTime, 62u);
}

// "key code" yields a plain Key even for 0, while "key scan" yields an ExtendedKey, so the kind
// and not the number tells the two apart.
TEST(ReplayScript, KeysByNumberAndTheCloseBox) {
  Script s;
  std::string error;
  ASSERT_TRUE(ReadScriptText("key code 13\nkey code 0\nkey scan 84\nwait 3\nclose\n", s, error)) << error;
  ASSERT_EQ(s.events.size(), 4u);
  EXPECT_EQ(s.events[0].kind, ScriptEvent::Key);
  EXPECT_EQ(s.events[0].a, 13);
  EXPECT_EQ(s.events[1].a, 0);
  EXPECT_EQ(s.events[2].kind, ScriptEvent::ExtendedKey);
  EXPECT_EQ(s.events[2].a, 84);
  EXPECT_EQ(s.events[3].kind, ScriptEvent::Close);
  EXPECT_EQ(s.events[3].time, 3u);
}

// The expected values are milliseconds since midnight: 14:03:27.512 is 14 * 3,600,000 + 3 * 60,000
// + 27,512 = 50,607,512. In the last case 86,399,999 + 3 passes the 86,400,000 of a day and leaves
// 2. The case with no delay shows that asking for the time does not shift the answer.
TEST(ReplayClock, TheClockLineSetsTheTimeOfDayAtTimeZero) {
  struct Case {
    const char* script;
    uint32_t delay;
    uint32_t timeOfDay;
  } cases[] = {
      {"wait 5\n", 7, 7},  // midnight without it
      {"clock 14:03:27.512\n", 0, 50'607'512},
      {"# a note\nclock 14:03:27.512\nnomouse\n", 1000, 50'608'512},
      {"clock 23:59:59.999\n", 3, 2},  // the day wraps
  };
  for (const Case& c : cases) {
    Script script;
    std::string error;
    ASSERT_TRUE(ReadScriptText(c.script, script, error)) << c.script << error;
    ReplayDevices devices(script, nullptr, stdout);
    Machine m(devices);
    devices.Delay(m, c.delay);
    EXPECT_EQ(devices.TimeOfDay(m), c.timeOfDay) << c.script;
  }
}

TEST(ReplayRun, TheCloseBoxEndsTheTitleAndIsExitInTheEditor) {
  // The wait after the close leaves time in which a title that ignored it would still be running,
  // and the status would then be 124 instead of 0.
  test::ReplayRun title = RunReplay("wait 20\nclose\nwait 10\n");
  EXPECT_EQ(title.status, 0) << title.err;
  EXPECT_EQ(title.log, "20 exit 0\n");

  test::Session s;
  // The painted cell makes the sprite a changed one, which is what brings up the question;
  // answering No then lets the editor end with status 0.
  s.New(4, 4).CellAt(1, 1).Add("close\nwait 600").Shot("asked").Click(test::Session::kNo, 500);
  test::ReplayRun editor = RunReplay(s.text);
  EXPECT_EQ(editor.status, 0) << editor.err;
  EXPECT_TRUE(test::PanelShows(test::ReadShot(editor.dir / "asked.png"), "Save current", "sprite?"));
  EXPECT_EQ(test::Beeps(editor.log).back(), 220);  // EXIT's own beep
}

// An end signal or the loss of the display does what it does on the
// desktop, at its line's time: the first SIGINT or SIGTERM in the window is
// a close; SIGHUP, a later signal or a lost display end the program at once
// with a changed sprite kept; outside graphics mode a signal only ends it.
TEST(ReplayRun, EndSignalsAndALostDisplayActAsOnTheDesktop) {
  const std::string kept = "orvex: the changed sprite is kept in ";
  const std::string gone = "orvex: the display is gone\n";
  // Returns a new session by value on each call, so a case can append its own lines without
  // touching another's. One painted cell is enough to make the sprite count as changed.
  auto drawn = [] {
    test::Session s;
    s.New(4, 4).CellAt(1, 1);
    return s;
  };
  // Statuses above 128 are 128 plus a signal number: 143 for SIGTERM (15), 129 for SIGHUP (1), and
  // 129 as well for a display lost in the editor. In the close box case the question is dismissed
  // with the right button before SIGINT arrives. Had the close counted as a first signal, SIGINT
  // would be a later one and end the program at once; instead the question returns and the script
  // runs out with 124.
  const struct Case {
    const char* what;
    std::string script;
    int status;
    bool recovered;         // RECOVER1.TPS holds the drawn sprite
    std::string errBefore;  // standard error, before the line on the kept sprite
    bool asks;              // the shot "asked" shows the EXIT question
  } cases[] = {
      {"the title closes", "wait 20\nsignal int\nwait 10\n", 0, false, "", false},
      {"before graphics mode", "signal term\nwait 10\n", 143, false, "", false},
      {"a lost display before graphics mode", "display gone\nwait 10\n", 124, false, "", false},
      {"terminate twice", drawn().Add("signal term\nwait 600").Shot("asked").Add("signal term\nwait 10").text, 143,
       true, "", true},
      {"interrupt, then terminate", drawn().Add("signal int\nwait 600").Add("signal term\nwait 10").text, 143, true, "",
       false},
      {"hang up in the pause after DRAW", drawn().Add("click 262 166\nwait 100\nsignal hup\nwait 500").text, 129, true,
       "", false},
      {"the display lost", drawn().Add("display gone\nwait 10").text, 129, true, gone, false},
      {"the close box is no signal",
       drawn()
           .Add("close\nwait 600\npress right\nwait 50\nrelease right\nwait 600\nsignal int\nwait 600")
           .Shot("asked")
           .Add("wait 10")
           .text,
       124, false, "", true},
      {"terminate, nothing changed", test::Session().New(4, 4).Add("signal term\nwait 1000").text, 0, false, "", false},
  };
  // The same picture as drawn() makes: colour 15 at cell (1, 1) and 0 elsewhere. A change to one
  // needs the same change to the other.
  const std::string sprite =
      test::SpriteBytes(4, 4, test::BlockSize(4, 4), [](int x, int y) { return x == 1 && y == 1 ? 15 : 0; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The script is parsed here as well because the expected texts need its event times and its
    // end time, which are compared with what the run reports.
    Script parsed;
    std::string error;
    ASSERT_TRUE(ReadScriptText(c.script, parsed, error)) << error;
    test::ReplayRun run = RunReplay(c.script);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status > 128) {
      // The signal is the last line but a wait: the program ends at its time.
      uint64_t end = parsed.events[parsed.events.size() - 1].time;
      // Takes the last line of the log. The search starts at size - 2 to step over the final
      // newline; if no earlier newline exists, npos + 1 wraps to 0 and the whole log is that one
      // line.
      EXPECT_EQ(run.log.substr(run.log.rfind('\n', run.log.size() - 2) + 1),
                std::to_string(end) + " exit " + std::to_string(c.status) + "\n");
    }
    std::string err = c.errBefore;
    if (c.status == 124)
      err += "orvex-replay: script ended at " + std::to_string(parsed.endTime) + " ms with the program still running\n";
    if (c.recovered) err += kept + (run.dir / "RECOVER1.TPS").string() + "\n";
    // The whole error text is compared, not searched, so an extra or missing message fails the
    // case too.
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(std::filesystem::exists(run.dir / "RECOVER1.TPS"), c.recovered);
    if (c.recovered) {
      EXPECT_EQ(test::ReadBytes(run.dir / "RECOVER1.TPS"), sprite);
    }
    if (c.asks) {
      EXPECT_TRUE(test::PanelShows(test::ReadShot(run.dir / "asked.png"), "Save current", "sprite?"));
    }
  }
}

TEST(ReplayScript, TypedTextIsCodePage437AndKeepsItsSpaces) {
  Script s;
  std::string error;
  // One space separates the word "type" from its text, so the second space is typed, and so is the
  // one before the line end. The UTF-8 bytes are é, a light shade block and π, which have the
  // single codes 0x82, 0xB0 and 0xE3 in code page 437.
  ASSERT_TRUE(ReadScriptText("type  a\xC3\xA9\xE2\x96\x91\xCF\x80 \n", s, error)) << error;
  std::vector<int> codes;
  for (const ScriptEvent& e : s.events) codes.push_back(e.a);
  EXPECT_EQ(codes, (std::vector<int>{' ', 'a', 0x82, 0xB0, 0xE3, ' '}));
}

// The costs are traced by running total: MouseInit takes nothing, two mouse reads give 2,
// KeyPressed 3, the pause 103 and the beep 303. Because a poll moves the clock, a loop that only
// polls still reaches later events.
TEST(ReplayClock, ReadsCostOneMillisecondAndPausesTheirLength) {
  ProgramOnReplay r;
  Program& p = r.program;
  MouseInit(p);
  uint16_t x = 0, y = 0;
  MouseRead(p, x, y);
  MouseRead(p, x, y);
  EXPECT_EQ(r.devices.now(), 2u);
  r.devices.KeyPressed(r.machine);
  EXPECT_EQ(r.devices.now(), 3u);
  Pause(p, 100);
  EXPECT_EQ(r.devices.now(), 103u);
  p.state.soundOn = false;
  Beep(p, 440);  // silent, but the 200 ms still pass
  EXPECT_EQ(r.devices.now(), 303u);
}

TEST(ReplayClock, APressAndReleaseOfOneInstantAreNeverSeen) {
  ProgramOnReplay r("wait 10\npress left\nrelease left\nwait 10\npress left\nwait 1\nrelease left\nwait 10");
  Program& p = r.program;
  MouseInit(p);
  std::vector<uint16_t> states;
  // Reads cost 1 ms, so states[n] is the mouse as it stood at n ms: read 20 meets the second press
  // and read 21 its release. Stopping at 30 keeps the loop short of the script's end at 31.
  uint16_t x = 0, y = 0;
  while (r.devices.now() < 30) states.push_back(MouseRead(p, x, y));
  EXPECT_EQ(std::count(states.begin(), states.end(), 1), 1);  // only the press that lasted 1 ms
  EXPECT_EQ(states[20], 1);
}

TEST(ReplayClock, KeysTypedDuringAPauseWaitInTheBuffer) {
  ProgramOnReplay r("wait 50\ntype ok\nkey left\nwait 500");
  Machine& m = r.machine;
  // Asked at time 0, before the keys are due at 50; the pause then carries the clock past them.
  EXPECT_FALSE(r.devices.KeyPressed(m));
  Pause(r.program, 200);
  EXPECT_TRUE(r.devices.KeyPressed(m));
  EXPECT_EQ(r.devices.ReadKey(m), 'o');
  EXPECT_EQ(r.devices.ReadKey(m), 'k');
  // An extended key takes two reads, first 0 and then its scan code, so the left arrow arrives as
  // 0 and 75.
  EXPECT_EQ(r.devices.ReadKey(m), 0);
  EXPECT_EQ(r.devices.ReadKey(m), 75);
}

TEST(ReplayClock, ABlockingReadRunsToTheNextKeyOrEndsTheScript) {
  ProgramOnReplay r("wait 40\nmove 10 10\nwait 60\ntype x\nwait 5");
  Machine& m = r.machine;
  // The read jumps over the mouse move at 40, which does not end it, and returns at exactly 100,
  // when x is typed.
  EXPECT_EQ(r.devices.ReadKey(m), 'x');
  EXPECT_EQ(r.devices.now(), 100u);
  // Only 5 ms without a key remain, so the read cannot be satisfied and leaves by exception rather
  // than returning a made-up key.
  EXPECT_THROW(r.devices.ReadKey(m), ReplayEnded);
}

TEST(ReplayRun, ProgramStillRunningWhenTheScriptEndsIs124) {
  test::ReplayRun run = RunReplay("wait 300\n");
  EXPECT_EQ(run.status, 124);
  EXPECT_EQ(run.err, "orvex-replay: script ended at 300 ms with the program still running\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.log, "");
}

TEST(ReplayRun, ShotsAreTakenWhileTheProgramWaitsAndAreDeterministic) {
  // Both pictures are asked for at the same 20 ms, so time cannot account for a difference between
  // them. Nothing closes the title, hence status 124.
  const char* script = "wait 20\nshot a.png\nview b.png\nwait 5\n";
  test::ReplayRun first = RunReplay(script);
  test::ReplayRun second = RunReplay(script);
  EXPECT_EQ(first.status, 124);
  ScreenImage a = test::ReadShot(first.dir / "a.png");
  EXPECT_EQ(a, test::ReadShot(second.dir / "a.png"));
  ScreenImage b = test::ReadShot(first.dir / "b.png");
  EXPECT_NE(a, b);  // the view shows the pointer, the shot never does
}

TEST(ReplayRun, AShotThatCannotBeWrittenIsReported) {
  // Status 125 and not 124 shows that the failed shot ends the run there, before the script runs
  // out.
  test::ReplayRun run = RunReplay("wait 5\nshot no/such/dir/a.png\nwait 5\n");
  EXPECT_EQ(run.status, 125);
  EXPECT_NE(run.err.find("line 2"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace orvex
