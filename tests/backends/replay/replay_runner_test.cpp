// orvex-replay as a command: what it takes as a script and as outputs, its
// options, and the lines a script may hold at its edges.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/files_harness.h"
#include "machine/keyboard.h"
#include "script/script.h"
#include "script/script_reader.h"
#include "support/closed_pipe_run.h"
#include "support/program_fixture.h"
#include "support/replay_harness.h"
#include "system/version.h"
#include "ui/mouse.h"

namespace orvex {
namespace {

using test::Placed;
using test::ReplayRun;
using test::RunReplay;
using test::RunReplayCommand;

// What the program prints on standard output when a script says nomouse. It then ends by itself
// with status 0, so no script end is reported. The tests compare the output whole, so both lines
// and the last line end count.
const std::string kNoMouse =
    "This program requires a Microsoft mouse or compatible.\nPlease read ORVEN.DOC for details.\n";

// Standard error of a run whose script runs out first, which goes with status 124. The time is the
// sum of the script's waits, as shots, keys and moves take none: "wait 5", a shot and "wait 5" end
// at 10 ms.
std::string Ended(int ms) {
  return "orvex-replay: script ended at " + std::to_string(ms) + " ms with the program still running\n";
}

// Nothing that is not a readable regular file is read as a script or
// written as a log or a shot, and nothing waits on a FIFO or a device.
TEST(ReplayRunner, CommandLineScriptsAndOutputs) {
  // The script goes into the run's folder as script.txt, and the command holds the arguments
  // alone, so a case may name another script or none. The longest name is 251 letters and ".png",
  // 255 bytes, the limit for a file name on common Linux file systems: a shot first written under
  // its own name plus a suffix would fail there.
  const struct Case {
    const char* what;
    std::vector<Placed> placed;
    std::string script;
    std::vector<std::string> command;
    int status;
    std::string out;  // what standard output begins with
    std::string err;  // what standard error holds
  } cases[] = {
      {"a folder as the script",
       {{"dir", "", Placed::Directory}},
       "",
       {"dir"},
       125,
       "",
       "orvex-replay: cannot read the script dir: is a directory, not a script\n"},
      {"a FIFO as the script",
       {{"fifo", "", Placed::Pipe}},
       "",
       {"fifo"},
       125,
       "",
       "orvex-replay: cannot read the script fifo: is not a regular file\n"},
      {"a device as the script",
       {},
       "",
       {"/dev/zero"},
       125,
       "",
       "orvex-replay: cannot read the script /dev/zero: is not a regular file\n"},
      {"a missing script",
       {},
       "",
       {"missing.txt"},
       125,
       "",
       "orvex-replay: cannot read the script missing.txt: No such file or directory\n"},
      {"a link to a script", {{"link", "script.txt", Placed::Link}}, "wait 7\n", {"link"}, 124, "", Ended(7)},
      {"the log on a FIFO",
       {{"fifo", "", Placed::Pipe}},
       "wait 5\n",
       {"--log", "fifo", "script.txt"},
       125,
       "",
       "orvex-replay: cannot write the log fifo: not a regular file\n"},
      {"the log on a device",
       {},
       "wait 5\n",
       {"--log", "/dev/null", "script.txt"},
       125,
       "",
       "orvex-replay: cannot write the log /dev/null: not a regular file\n"},
      {"the log on a folder",
       {{"dir", "", Placed::Directory}},
       "wait 5\n",
       {"--log=dir", "script.txt"},
       125,
       "",
       "orvex-replay: cannot write the log dir: Is a directory\n"},
      {"--log=FILE", {}, "wait 5\n", {"--log=log.txt", "script.txt"}, 124, "", Ended(5)},
      {"a shot on a FIFO",
       {{"fifo", "", Placed::Pipe}},
       "wait 5\nshot fifo\nwait 5\n",
       {"script.txt"},
       125,
       "",
       "orvex-replay: script.txt: line 2: cannot write the shot fifo: not a regular file\n"},
      {"a view on a device",
       {},
       "wait 5\nview /dev/null\nwait 5\n",
       {"script.txt"},
       125,
       "",
       "orvex-replay: script.txt: line 2: cannot write the shot /dev/null: not a regular file\n"},
      {"a shot on a folder",
       {{"dir", "", Placed::Directory}},
       "wait 5\nshot dir\n",
       {"script.txt"},
       125,
       "",
       "orvex-replay: script.txt: line 2: cannot write the shot dir: Is a directory\n"},
      {"a shot of the longest name",
       {},
       "wait 5\nshot " + std::string(251, 'n') + ".png\nwait 5\n",
       {"script.txt"},
       124,
       "",
       Ended(10)},
      {"--help", {}, "", {"--help"}, 0, "Usage: orvex-replay [OPTION]... SCRIPT [ARG]...\n", ""},
      {"-h", {}, "", {"-h", "script.txt"}, 0, "Usage: orvex-replay [OPTION]... SCRIPT [ARG]...\n", ""},
      {"--version", {}, "", {"--version"}, 0, std::string("orvex-replay ") + ORVEX_VERSION + "\n", ""},
      {"no script",
       {},
       "",
       {},
       125,
       "",
       "orvex-replay: no script\nUsage: orvex-replay [OPTION]... SCRIPT [ARG]...\n"
       "Try 'orvex-replay --help' for more information.\n"},
      {"--log with no file",
       {},
       "",
       {"--log"},
       125,
       "",
       "orvex-replay: option '--log' needs a value\nUsage: orvex-replay [OPTION]... SCRIPT [ARG]...\n"
       "Try 'orvex-replay --help' for more information.\n"},
      {"an unknown option",
       {},
       "wait 5\n",
       {"--fast", "script.txt"},
       125,
       "",
       "orvex-replay: unknown option '--fast'\nUsage: orvex-replay [OPTION]... SCRIPT [ARG]...\n"
       "Try 'orvex-replay --help' for more information.\n"},
      {"-- before the script", {}, "wait 3\n", {"--", "script.txt"}, 124, "", Ended(3)},
      {"options after the script are the program's", {}, "wait 3\n", {"script.txt", "--help"}, 124, "", Ended(3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReplayRun run = RunReplayCommand(c.placed, c.script, c.command);
    EXPECT_EQ(run.status, c.status);
    // Just the beginning is compared, since --help goes on after its usage line. An output shorter
    // than expected gives a shorter string here and fails.
    EXPECT_EQ(run.out.substr(0, c.out.size()), c.out);
    // An empty beginning matches whatever was printed, so a case that expects no output needs this
    // check of its own.
    if (c.out.empty()) {
      EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(run.err, c.err);
  }
}

// "-" reads the script from standard input, a pipe included, as a file.
TEST(ReplayRunner, ADashTakesTheScriptFromStandardInput) {
  using test::RunInput;
  // The file is named for RunInput::File and left empty for a pipe. /dev/zero, refused as a named
  // script, is read here: it has neither an end nor a line end, so the run ends because reading
  // stops at the longest line. The byte-order mark is a literal of its own because the "c" of
  // "clock" is a hex digit and would be taken into the escape before it.
  const struct Case {
    const char* what;
    std::string script;
    RunInput::Kind input;
    const char* file;
    int status;
    std::string out, err;
  } cases[] = {
      {"through a pipe", "wait 7\n", RunInput::ScriptThroughPipe, "", 124, "", Ended(7)},
      {"a file", "wait 7\n", RunInput::File, "script.txt", 124, "", Ended(7)},
      {"a bad line", "wait 7\nfly\n", RunInput::ScriptThroughPipe, "", 125, "",
       "orvex-replay: standard input: line 2: unknown command 'fly'\n"},
      {"a device without line ends", "", RunInput::File, "/dev/zero", 125, "",
       "orvex-replay: standard input: line 1: longer than 4096 bytes\n"},
      {"a megabyte without line ends", std::string(1 << 20, 'a'), RunInput::ScriptThroughPipe, "", 125, "",
       "orvex-replay: standard input: line 1: longer than 4096 bytes\n"},
      {"its first lines",
       "\xEF\xBB\xBF"
       "clock 10:00:00.000\nnomouse\n",
       RunInput::ScriptThroughPipe, "", 0, kNoMouse, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReplayRun run = RunReplayCommand({}, c.script, {"-"}, {}, RunInput{c.input, c.file});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
  // A script that came through a pipe can still write files by relative names into the run's
  // folder. Status 124 shows that the run went on past the shot to the script's end.
  ReplayRun shot = RunReplayCommand({}, "wait 20\nshot a.png\nwait 5\n", {"-"}, {}, {RunInput::ScriptThroughPipe, ""});
  EXPECT_EQ(shot.status, 124);
  test::ReadShot(shot.dir / "a.png");
}

// A byte-order mark, blanks of either kind, the longest line and longer
// ones; a message never repeats more than a little of a bad line.
TEST(ReplayRunner, LinesAtTheEdges) {
  // A comment line, so that its length alone is tested: "# " and the x's make exactly
  // kMaxScriptLine bytes. The line end does not count, be it LF or CR LF, and one x more is too
  // long.
  const std::string longest = "# " + std::string(kMaxScriptLine - 2, 'x');
  const std::string tooLong = longest + "x";
  // The mark is skipped at the very start of the script; later on it is part of the word it
  // touches. The script with a NUL gives its length, 20 bytes, because a string made from the bare
  // literal would stop at the NUL. In the last case the 40 bytes a message may repeat would end
  // inside the first two-byte character, so the cut falls back to 39.
  const struct Case {
    const char* what;
    std::string script;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"a byte-order mark", "\xEF\xBB\xBFwait 10\n", 124, "", Ended(10)},
      {"a byte-order mark before nomouse", "\xEF\xBB\xBFnomouse\n", 0, kNoMouse, ""},
      {"a byte-order mark later on", "wait 1\n\xEF\xBB\xBFwait 1\n", 125, "",
       "orvex-replay: script.txt: line 2: unknown command '\xEF\xBB\xBFwait'\n"},
      {"a tab after type", "wait 10\ntype\tab\n", 124, "", Ended(10)},
      {"tabs between words", "wait\t10\nkey\tenter\nmove\t5 \t5\n", 124, "", Ended(10)},
      {"the longest line", "wait 1\n" + longest + "\n", 124, "", Ended(1)},
      {"the longest line and a CR LF", "wait 1\r\n" + longest + "\r\n", 124, "", Ended(1)},
      {"a line too long", "wait 1\n\n" + tooLong + "\nwait 1\n", 125, "",
       "orvex-replay: script.txt: line 3: longer than 4096 bytes\n"},
      {"a megabyte and no line end", std::string(1 << 20, 'a'), 125, "",
       "orvex-replay: script.txt: line 1: longer than 4096 bytes\n"},
      {"a long unknown command", std::string(4000, 'z') + " 1\n", 125, "",
       "orvex-replay: script.txt: line 1: unknown command '" + std::string(40, 'z') + "...'\n"},
      {"a long unknown key", "key " + std::string(4000, 'k') + "\n", 125, "",
       "orvex-replay: script.txt: line 1: unknown key '" + std::string(40, 'k') + "...'\n"},
      {"a NUL in a shot's name", std::string("wait 1\nshot a\0b.png\n", 20), 125, "",
       "orvex-replay: script.txt: line 2: shot: a file name holds no NUL\n"},
      {"a long name cut between whole characters", "key " + std::string(39, 'k') + "\xC3\xA9\xC3\xA9\n", 125, "",
       "orvex-replay: script.txt: line 1: unknown key '" + std::string(39, 'k') + "...'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReplayRun run = RunReplay(c.script);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

// The type-ahead buffer holds Keyboard::kCapacity codes (an extended key
// takes two); each line that types into a full one is named once.
TEST(ReplayRunner, KeysBeyondTheTypeAheadBufferAreNamed) {
  // Fills the buffer to its last place without a key dropped, which the first case shows by
  // expecting no warning.
  const std::string full = "type " + std::string(Keyboard::kCapacity, 'a') + "\n";
  // The 256 here and the 255 letters below are written out, while the full line takes its length
  // from Keyboard::kCapacity: a change of the capacity has to change all three.
  auto warning = [](int line) {
    return "orvex-replay: script.txt: line " + std::to_string(line) +
           ": the type-ahead buffer is full (256 codes), keys dropped\n";
  };
  // After 255 letters one place is left, and the up key needs two, so it is dropped. The 1000
  // letters overflow by 744 yet give one warning for their line; the lines after it find the
  // buffer still full and get one each. Typing takes no script time, so the end stays at 20 + 5 =
  // 25 ms.
  const struct Case {
    const char* what;
    std::string script;
    std::string err;
  } cases[] = {
      {"a full buffer", "wait 20\n" + full + "wait 5\n", Ended(25)},
      {"one key more", "wait 20\n" + full + "key enter\nwait 5\n", warning(3) + Ended(25)},
      {"an extended key in the last place", "wait 20\ntype " + std::string(255, 'a') + "\nkey up\nwait 5\n",
       warning(3) + Ended(25)},
      {"a line far too long for it", "wait 20\ntype " + std::string(1000, 'a') + "\ntype b\nkey up\nwait 5\n",
       warning(2) + warning(3) + warning(4) + Ended(25)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReplayRun run = RunReplay(c.script);  // the title screen reads no keys
    // Dropped keys are a warning and no failure: the status is that of a script that ran to its
    // end.
    EXPECT_EQ(run.status, 124);
    EXPECT_EQ(run.err, c.err);
  }
}

// The first lines: nomouse, then novga, and clock anywhere among them.
TEST(ReplayRunner, ClockAmongTheFirstLines) {
  // Each script holds nomouse, so a good one ends at once with a known output. The clock needs two
  // digits for hours, minutes and seconds and three for the milliseconds, with nothing after them,
  // and may be given once. "wait 1" closes the first lines, so a clock after it is refused, and in
  // the last case the bad line is the nomouse that follows novga, not the clock between them.
  const struct Case {
    std::string script;
    std::string where;  // the bad line, or "" when the script runs
  } cases[] = {
      {"clock 08:00:00.000\nnomouse\nnovga\n", ""},
      {"nomouse\nclock 23:59:59.999\nnovga\n", ""},
      {"nomouse\nnovga\nclock 00:00:00.000\n", ""},
      {"clock 14:03:27\nnomouse\n", "line 1"},
      {"clock 24:00:00.000\nnomouse\n", "line 1"},
      {"clock 1:02:03.004\nnomouse\n", "line 1"},
      {"clock 12:60:00.000\nnomouse\n", "line 1"},
      {"clock 12:00:60.000\nnomouse\n", "line 1"},
      {"clock 12:00:00.0000\nnomouse\n", "line 1"},
      {"clock 12-00-00.000\nnomouse\n", "line 1"},
      {"clock 12:00:00.000 1\nnomouse\n", "line 1"},
      {"clock\nnomouse\n", "line 1"},
      {"nomouse\nwait 1\nclock 00:00:00.000\n", "line 3"},
      {"clock 00:00:00.000\nclock 00:00:00.001\nnomouse\n", "line 2"},
      {"novga\nclock 00:00:00.000\nnomouse\n", "line 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ReplayRun run = RunReplay(c.script);
    if (c.where.empty()) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, kNoMouse);
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.status, 125);
      EXPECT_NE(run.err.find(c.where + ": "), std::string::npos) << run.err;
      EXPECT_EQ(run.out, "");
    }
  }
}

TEST(ReplayClock, TheClockLineSetsTheTimeOfDayAtTheStart) {
  // Times are milliseconds since midnight: 14:03:27.512 is 50,607 seconds and 512 ms, so
  // 50,607,512. A second after 23:59:59.999 the count would be 86,400,999, which wraps at
  // 86,400,000 to 999. The wait of 5000 outlasts the delay of 1000, so the script does not end in
  // the middle of it.
  const struct Case {
    const char* script;
    uint32_t atStart, after1000;
  } cases[] = {
      {"wait 5000", 0, 1000},
      {"clock 00:00:00.000\nwait 5000", 0, 1000},
      {"clock 14:03:27.512\nwait 5000", 50'607'512, 50'608'512},
      {"clock 23:59:59.999\nwait 5000", 86'399'999, 999},  // on into the next day
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    test::ProgramOnReplay r(c.script);
    ASSERT_TRUE(r.parsed);
    EXPECT_EQ(r.devices.TimeOfDay(r.machine), c.atStart);
    r.devices.Delay(r.machine, 1000);
    EXPECT_EQ(r.devices.TimeOfDay(r.machine), c.after1000);
  }
}

// The stars of the title screen follow the time of day.
TEST(ReplayRun, TheClockLineGivesTheTitleItsStars) {
  // The scripts differ in their first line alone and take the shot at the same 20 ms, so a
  // difference between two pictures comes from the clock.
  auto stars = [](const std::string& firstLine) {
    ReplayRun run = RunReplay(firstLine + "wait 20\nshot a.png\nwait 5\n");
    EXPECT_EQ(run.status, 124) << run.err;
    return test::ReadShot(run.dir / "a.png");
  };
  ScreenImage plain = stars("");
  // Without a clock line the day starts at midnight, so the two pictures are equal.
  EXPECT_EQ(stars("clock 00:00:00.000\n"), plain);
  ScreenImage afternoon = stars("clock 14:03:27.512\n");
  EXPECT_NE(afternoon, plain);
  EXPECT_EQ(stars("clock 14:03:27.512\n"), afternoon);
  // One millisecond is enough to change the stars, while the same time, as above, gives the same
  // picture in another run.
  EXPECT_NE(stars("clock 14:03:27.513\n"), afternoon);
}

// The typed text is everything after the one blank that follows "type".
TEST(ReplayScript, TypeTakesTheTextAfterOneSpaceOrTab) {
  const struct Case {
    const char* line;
    const char* typed;
  } cases[] = {
      {"type\tab", "ab"}, {"type  ab ", " ab "}, {"type\t ab", " ab"}, {"  type ab", "ab"},
      {"type", ""},       {"type ", ""},         {"type\t", ""},
  };
  for (const Case& c : cases) {
    Script s;
    std::string error;
    ASSERT_TRUE(ReadScriptText(c.line, s, error)) << c.line << ": " << error;
    std::string typed;
    // Each typed character is an event of its own with its code in a, so joining them gives the
    // text back. A bare "type" is accepted and makes no events.
    for (const ScriptEvent& e : s.events) typed += static_cast<char>(e.a);
    EXPECT_EQ(typed, c.typed) << c.line;
  }
}

TEST(ReplayScript, LinesAreCountedBeyondThirtyTwoBits) {
  ScriptParse p;
  p.line = (uint64_t{1} << 32) + 4;
  ScriptEvents events;
  std::string error;
  ASSERT_TRUE(ParseScriptLine(p, "key up", events, error)) << error;
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].line, (uint64_t{1} << 32) + 5);
  EXPECT_FALSE(ParseScriptLine(p, "fly", events, error));
  EXPECT_EQ(error, "line 4294967302: unknown command 'fly'");
}

// Beyond the lines whose events its check keeps, a script is read twice,
// to check it and to run it: a file changed in between ends the run
// instead of running what was not checked.
TEST(ReplayScript, AScriptChangedAfterItsCheckIsReported) {
  const std::filesystem::path file = test::TempDir("changed-script") / "script.txt";
  std::string kept;
  // Each move is one event, so these lines fill what the check keeps, and the lines after them
  // have to be read from the file again.
  for (std::size_t i = 0; i < kKeptEvents; ++i) kept += "move 5 5\n";
  // Line kKeptEvents + 1 is "wait 5", the same in both versions; the changed line is the one after
  // it.
  const std::string line = "line " + std::to_string(kKeptEvents + 2);
  // The first change is a line that cannot be parsed, so the message also says where. The second
  // is a valid line of the same length as "key up": neither its parsing nor the file's size gives
  // it away, and the message names no line.
  const struct Case {
    std::string changed;
    std::string message;
  } cases[] = {
      {kept + "wait 5\nfly\n", "the script changed while it ran: " + line + ": unknown command 'fly'"},
      {kept + "wait 5\nwait 6\n", "the script changed while it ran"},
  };
  for (const Case& c : cases) {
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // reader opens it.
    std::ofstream(file, std::ios::binary) << kept << "wait 5\nkey up\n";
    ScriptReader reader;
    Script script;
    std::string error;
    ASSERT_TRUE(reader.Open(file.string(), error)) << error;
    ASSERT_TRUE(reader.Check(script, error)) << error;
    EXPECT_EQ(script.endTime, 5u);
    // The same file is cut to nothing and written anew between the check and the first Refill, as
    // an editor saving in place would do.
    std::ofstream(file, std::ios::binary) << c.changed;
    try {
      // The kept events were checked and come from memory, so the change does not show yet. The
      // next Refill goes back to the file and has to throw.
      EXPECT_EQ(reader.Refill().size(), kKeptEvents) << "the kept events come first";
      reader.Refill();
      ADD_FAILURE() << c.message;
    } catch (const ScriptReadFailed& failed) {
      EXPECT_EQ(failed.message, c.message);
    }
  }
  std::filesystem::remove(file);
}

// The script is read as the run goes: a long one takes no more memory than
// a short one. The test writes it straight to its file, so that the test's
// own memory, which the run starts from, stays the same.
TEST(ReplayRun, MemoryDoesNotGrowWithTheScript) {
  auto run = [](const std::string& name, int pairs) {
    std::filesystem::path file = test::TempDir(name) / "script.txt";
    {
      // The inner block closes the stream before the run starts; otherwise the last lines could
      // still be in its buffer. "wait 0" and the moves take no time, so a script of whatever
      // length ends at 2 ms.
      std::ofstream out(file, std::ios::binary);
      out << "wait 1\n";
      for (int i = 0; i < pairs; ++i) out << "move 5 5\nwait 0\n";
      out << "wait 1\n";
    }
    ReplayRun r = RunReplayCommand({}, "", {file.string()});
    std::filesystem::remove(file);
    EXPECT_EQ(r.status, 124);
    EXPECT_EQ(r.err, Ended(2));
    return r.maxResidentKb;
  };
  long shortRun = run("short-script", 1);
  long longRun = run("long-script", 300'000);  // 600,000 lines
  // The long script is 300,000 pairs of 16 bytes, about 4,690 KiB, more than the 4096 KiB allowed
  // here, so a run that held even the bare text in memory would fail. The short run gives the base
  // that a run needs anyway.
  EXPECT_LT(longRun, shortRun + 4096);
}

// A program whose standard output nobody reads any more goes on: the write
// fails, and nothing ends the program.
TEST(ThePrograms, AReaderThatWentAwayEndsNone) {
  const std::filesystem::path dir = test::TempDir("closed-pipe");
  std::ofstream(dir / "nomouse.txt") << "nomouse\n";  // the program prints its two lines
  std::ofstream(dir / "s.TPS", std::ios::binary)
      << test::SpriteBytes(2, 2, test::BlockSize(2, 2), [](int x, int) { return x; });
  // Both commands write to standard output, which has no reader. The sprite's picture shows that
  // the converter did its work as well; the replay leaves no file to look for.
  const struct Case {
    std::vector<std::string> command;
    const char* made;  // a file the run leaves, or none
  } cases[] = {
      {{ORVEX_REPLAY_PATH, "nomouse.txt"}, nullptr},
      {{ORVEX_CONVERT_PATH, "-v", "s.TPS"}, "s.png"},  // the name of each file written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command[0]);
    test::ClosedPipeRun run = test::RunWithOutputToAClosedPipe(dir, c.command);
    // A write to a pipe without a reader raises SIGPIPE, which by default ends the process. Status
    // 0 shows that it did not, and that the failed write did not become an error status.
    EXPECT_EQ(run.status, 0) << run.err;
    if (c.made != nullptr) {
      EXPECT_TRUE(std::filesystem::exists(dir / c.made));
    }
  }
}

}  // namespace
}  // namespace orvex
