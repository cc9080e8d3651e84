// orvex-replay's outputs, the log, the film and the shots: each written
// whole or not at all, and none over another file of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "files/files_harness.h"
#include "support/replay_harness.h"

namespace orvex {
namespace {

using test::FileNames;
using test::Placed;
using test::ReplayRun;
using test::RunReplay;
using test::RunReplayCommand;

// An output that cannot be written whole (here past a file-size limit, as
// on a full disk) fails the run with 125, whatever the program's own
// status, and leaves no part of it: an old file of its name stays as it
// was. So it is in a folder where no new file may be made and in one where
// another's file may not be replaced, where the old file is rewritten in
// place (run as an ordinary user). Each output, written whole, is longer
// than the limit.
TEST(ReplayRunner, OutputsAreWrittenWholeOrNotAtAll) {
  constexpr std::size_t kLimit = 1000;
  test::Session beeps;  // 100 beeps, and EXIT: status 0
  beeps.New(10, 10);
  for (int i = 0; i < 100; ++i) beeps.Click(test::Session::kFill);
  beeps.Click(test::Session::kExit);
  const struct Case {
    const char* what;
    std::string script;  // OUT stands for the output's path
    std::vector<std::string> options;
    const char* name;
    int status;         // of the run that writes it whole
    std::string error;  // how standard error ends when it cannot, before the path
  } cases[] = {
      {"a film", "wait 5000\n", {"--film", "OUT"}, "out.gif", 124, "orvex-replay: cannot write the film "},
      {"a log", beeps.text, {"--log", "OUT"}, "out.txt", 0, "orvex-replay: cannot write the log "},
      {"a shot",
       "wait 20\nshot OUT\nwait 5\n",
       {},
       "out.png",
       124,
       "orvex-replay: script.txt: line 2: cannot write the shot "},
  };
  const struct Folder {
    const char* what;
    std::string path;
    std::vector<Placed> placed;  // before the output's old file
    bool asUser;
  } folders[] = {
      {"the run's own folder", "", {}, false},
      {"a read-only folder", "ro", {{"ro", "", Placed::ReadOnlyDirectory}}, true},
      {"another's file in a folder with the sticky bit", "tmp", {{"tmp", "", Placed::SharedDirectory}}, true},
  };
  auto outOf = [](std::string text, const std::string& path) {
    for (std::size_t at; (at = text.find("OUT")) != std::string::npos;) text.replace(at, 3, path);
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Folder& f : folders) {
      SCOPED_TRACE(f.what);
      const std::string path = f.path.empty() ? c.name : f.path + "/" + c.name;
      const std::string script = outOf(c.script, path);
      std::vector<std::string> command;
      for (const std::string& o : c.options) command.push_back(outOf(o, path));
      command.push_back("script.txt");
      for (bool old : {false, true}) {
        if (!old && f.asUser) continue;  // no new file can be made there
        SCOPED_TRACE(old ? "over an old file" : "a new file");
        std::vector<Placed> placed = f.placed;
        if (old) placed.push_back({path, "old", Placed::SharedFile});
        ReplayRun whole = RunReplayCommand(placed, script, command, {.unprivileged = f.asUser});
        if (whole.status == test::kCannotDropPrivileges) GTEST_SKIP() << "no ordinary user to run as";
        EXPECT_EQ(whole.status, c.status) << whole.err;
        EXPECT_GT(test::ReadBytes(whole.dir / path).size(), kLimit);

        ReplayRun cut = RunReplayCommand(placed, script, command, {.fileSize = kLimit, .unprivileged = f.asUser});
        EXPECT_EQ(cut.status, 125);
        EXPECT_TRUE(cut.err.ends_with(c.error + path + ": File too large\n")) << cut.err;
        std::set<std::string> left = {"script.txt", "stdout.txt", "stderr.txt"};
        if (!f.path.empty()) {
          left.insert(f.path);
          EXPECT_EQ(FileNames(cut.dir / f.path), std::set<std::string>{c.name});
        } else if (old) {
          left.insert(c.name);
        }
        EXPECT_EQ(FileNames(cut.dir), left);
        if (old) {
          EXPECT_EQ(test::ReadBytes(cut.dir / path), "old");
        }
      }
    }
  }
}

// No output of a run, its log, film or a shot, replaces the script,
// another output or a file the run itself made or changed, such as a sprite
// the program saved: such an output fails the run with 125, naming the
// file, and leaves no part of itself. Files are told apart by their inode
// where they exist (a link names its file), by their path where not. The
// clashes among the script, the outputs and the run's standard output are
// known before anything is written; a shot over a file the run made or
// changed is refused at its line, a log or film at the end. An output's own
// writes into an old file it rewrites in place (one of two hard links) do
// not count.
TEST(ReplayRunner, NoOutputReplacesAFileOfTheRun) {
  test::Session save;  // a 10 x 10 sprite with a cell drawn, saved as CAR
  save.New(10, 10).Click(test::Session::Point{20, 40}, 300);
  save.Click(test::Session::kSave).Click(test::Session::kYes, 10).TypeName("CAR");
  const std::string saveAndExit = test::Session(save).Click(test::Session::kExit).text;
  const std::string shotAfterSave = save.text + "shot CAR.TPS\nwait 5\n";
  const std::string shotLine = std::to_string(std::count(save.text.begin(), save.text.end(), '\n') + 1);
  ReplayRun saved = RunReplay(save.text);
  const std::string sprite = test::ReadBytes(saved.dir / "CAR.TPS");
  ASSERT_EQ(sprite.size(), test::BlockSize(10, 10));
  std::string moves = "wait 20\n";  // a film of more than 64 KiB, written as the run goes
  for (int i = 0; i < 1000; ++i)
    moves += "move " + std::to_string(10 + i % 300) + " " + std::to_string(10 + i % 180) + "\nwait 20\n";

  constexpr const char* kPng = "\x89PNG";  // what a shot begins with
  constexpr const char* kGif = "GIF89a";   // and a film
  const std::string changed = ": that file was made or changed after the run started\n";
  auto linkHard = [](const char* from, const char* to) {
    return [=](const std::filesystem::path& dir) { std::filesystem::create_hard_link(dir / from, dir / to); };
  };
  const struct Case {
    const char* what;
    std::vector<Placed> placed;
    std::string script;
    std::vector<std::string> command;
    int status;
    std::string err;
    std::map<std::string, std::string> left;  // every file left, its bytes, or how a shot or film begins
    std::function<void(const std::filesystem::path&)> prepare = nullptr;
    test::RunInput input = {};
    std::size_t filmOver = 0;  // bytes a film left is longer than
  } cases[] = {
      {"the log is the script",
       {},
       "wait 5\n",
       {"--log=script.txt", "script.txt"},
       125,
       "orvex-replay: cannot write the log script.txt: that file is the script\n",
       {{"script.txt", "wait 5\n"}}},
      {"the log is a hard link to the script",
       {},
       "wait 5\n",
       {"--log=hard.txt", "script.txt"},
       125,
       "orvex-replay: cannot write the log hard.txt: that file is the script\n",
       {{"script.txt", "wait 5\n"}, {"hard.txt", "wait 5\n"}},
       linkHard("script.txt", "hard.txt")},
      {"the log is a symbolic link to the script",
       {{"link.txt", "script.txt", Placed::Link}},
       "wait 5\n",
       {"--log", "link.txt", "script.txt"},
       125,
       "orvex-replay: cannot write the log link.txt: that file is the script\n",
       {{"script.txt", "wait 5\n"}, {"link.txt", "wait 5\n"}}},
      {"the log is the script on standard input",
       {},
       "wait 5\n",
       {"--log=script.txt", "-"},
       125,
       "orvex-replay: cannot write the log script.txt: that file is the script\n",
       {{"script.txt", "wait 5\n"}},
       nullptr,
       {test::RunInput::File, "script.txt"}},
      {"the film is the script",
       {},
       "wait 5\n",
       {"--film=script.txt", "script.txt"},
       125,
       "orvex-replay: cannot write the film script.txt: that file is the script\n",
       {{"script.txt", "wait 5\n"}}},
      {"a shot is the script",
       {},
       "wait 20\nshot script.txt\nwait 5\n",
       {"script.txt"},
       125,
       "orvex-replay: script.txt: line 2: cannot write the shot script.txt: that file is the script\n",
       {{"script.txt", "wait 20\nshot script.txt\nwait 5\n"}}},
      {"the film is the log",
       {},
       "wait 5\n",
       {"--log=x", "--film=x", "script.txt"},
       125,
       "orvex-replay: cannot write the film x: that file is the log\n",
       {{"script.txt", "wait 5\n"}}},
      {"the film is the log by another path",
       {{"x", "old"}},
       "wait 5\n",
       {"--log=x", "--film=./x", "script.txt"},
       125,
       "orvex-replay: cannot write the film ./x: that file is the log\n",
       {{"script.txt", "wait 5\n"}, {"x", "old"}}},
      {"a shot is the log",
       {},
       "wait 20\nshot log.txt\nwait 5\n",
       {"--log=log.txt", "script.txt"},
       125,
       "orvex-replay: script.txt: line 2: cannot write the shot log.txt: that file is the log\n",
       {{"script.txt", "wait 20\nshot log.txt\nwait 5\n"}}},
      {"a view is the film",
       {},
       "wait 20\nview f.gif\nwait 5\n",
       {"--film=f.gif", "script.txt"},
       125,
       "orvex-replay: script.txt: line 2: cannot write the shot f.gif: that file is the film\n",
       {{"script.txt", "wait 20\nview f.gif\nwait 5\n"}}},
      {"two shots of one file",
       {},
       "wait 20\nshot a.png\nwait 5\nview ./a.png\nwait 5\n",
       {"script.txt"},
       125,
       "orvex-replay: script.txt: line 4: cannot write the shot ./a.png: that file is the shot of line 2\n",
       {{"script.txt", "wait 20\nshot a.png\nwait 5\nview ./a.png\nwait 5\n"}}},
      {"the log is the standard output",
       {},
       "wait 5\n",
       {"--log=stdout.txt", "script.txt"},
       125,
       "orvex-replay: cannot write the log stdout.txt: that file is the standard output\n",
       {{"script.txt", "wait 5\n"}}},
      {"the log over a sprite the program saves",
       {{"CAR.TPS", "old"}},
       saveAndExit,
       {"--log=CAR.TPS", "script.txt"},
       125,
       "orvex-replay: cannot write the log CAR.TPS" + changed,
       {{"script.txt", saveAndExit}, {"CAR.TPS", sprite}}},
      {"the log named as a sprite the program makes",
       {},
       saveAndExit,
       {"--log=CAR.TPS", "script.txt"},
       125,
       "orvex-replay: cannot write the log CAR.TPS" + changed,
       {{"script.txt", saveAndExit}, {"CAR.TPS", sprite}}},
      {"the film over a sprite the program saves",
       {{"CAR.TPS", "old"}},
       saveAndExit,
       {"--film=CAR.TPS", "script.txt"},
       125,
       "orvex-replay: cannot write the film CAR.TPS" + changed,
       {{"script.txt", saveAndExit}, {"CAR.TPS", sprite}}},
      {"a shot over a sprite the program saved",
       {},
       shotAfterSave,
       {"script.txt"},
       125,
       "orvex-replay: script.txt: line " + shotLine + ": cannot write the shot CAR.TPS" + changed,
       {{"script.txt", shotAfterSave}, {"CAR.TPS", sprite}}},
      {"a log over an old file",
       {{"old.txt", "old"}},
       "wait 5\n",
       {"--log=old.txt", "script.txt"},
       124,
       "orvex-replay: script ended at 5 ms with the program still running\n",
       {{"script.txt", "wait 5\n"}, {"old.txt", ""}}},
      {"a shot and a film over old files",
       {{"a.png", "old"}, {"f.gif", "old"}},
       "wait 20\nshot a.png\nwait 5\n",
       {"--film=f.gif", "script.txt"},
       124,
       "orvex-replay: script ended at 25 ms with the program still running\n",
       {{"script.txt", "wait 20\nshot a.png\nwait 5\n"}, {"a.png", kPng}, {"f.gif", kGif}}},
      {"a film into one of two hard links, rewritten in place",
       {{"f.gif", "old"}},
       moves,
       {"--film=f.gif", "--film-scale=8", "script.txt"},
       124,
       "orvex-replay: script ended at 20020 ms with the program still running\n",
       {{"script.txt", moves}, {"f.gif", kGif}, {"g.gif", kGif}},
       linkHard("f.gif", "g.gif"),
       {},
       std::size_t{64} << 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReplayRun run = RunReplayCommand(c.placed, c.script, c.command, {.prepare = c.prepare}, c.input);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    std::set<std::string> names = {"stdout.txt", "stderr.txt"};
    for (const auto& [name, bytes] : c.left) {
      names.insert(name);
      const std::string held = test::ReadBytes(run.dir / name);
      if (bytes == kPng || bytes == kGif) {
        EXPECT_TRUE(held.starts_with(bytes)) << name;
        if (bytes == kGif) {
          EXPECT_GT(held.size(), c.filmOver) << name;
        }
      } else {
        EXPECT_EQ(held, bytes) << name;
      }
    }
    EXPECT_EQ(FileNames(run.dir), names);
  }
}

}  // namespace
}  // namespace orvex
