#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "files/files_harness.h"
#include "system/temporary_files.h"

namespace orvex::test {
namespace {

namespace fs = std::filesystem;

int Pattern(int x, int y) { return (x * 7 + y * 31 + 1) & 0xFF; }

std::set<std::string> Entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string name = e.path().lexically_relative(dir).string();
    if (name != "script.txt" && name != "log.txt" && name != "stdout.txt" && name != "stderr.txt" &&
        e.path().extension() != ".png")
      names.insert(name);
  }
  return names;
}

struct LoadCase {
  const char* name;
  std::vector<Placed> placed;
  const char* line1 = nullptr;  // the failure report; none when the file loads
  const char* line2 = nullptr;
  int w = 0, h = 0;            // the picture that loads
  std::size_t pixelBytes = 0;  // how many of its pixels the file holds; the rest show colour 0
};

std::vector<Placed> File(std::string bytes) { return {{"pic.TPS", std::move(bytes)}}; }
LoadCase Loads(const char* name, int w, int h, std::size_t length, std::string extra = {}) {
  std::size_t pixels = std::min<std::size_t>(static_cast<std::size_t>(w * h), length - 4);
  return {name, File(SpriteBytes(w, h, length, Pattern) + extra), nullptr, nullptr, w, h, pixels};
}
LoadCase Refused(const char* name, std::vector<Placed> placed, const char* line1 = "READING",
                 const char* line2 = "ERROR!") {
  return {name, std::move(placed), line1, line2};
}
std::string Header(int w, int h, std::size_t length) {
  std::string bytes = {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8), static_cast<char>(h & 0xFF),
                       static_cast<char>(h >> 8)};
  bytes.resize(length, '\x07');
  return bytes;
}

// LOAD over a changed 10 x 10 sprite, the save question answered No, the
// name "pic" typed: either the file's picture replaces the sprite, or the
// report is shown and everything stays as it was.
TEST(SpriteFile, LoadOutcomes) {
  const LoadCase cases[] = {
      Loads("1 x 1, 14 bytes", 1, 1, 14),
      Loads("8 x 8, 70 bytes", 8, 8, 70),
      Loads("10 x 10, 166 bytes", 10, 10, 166),
      Loads("16 x 16, 262 bytes", 16, 16, 262),
      Loads("20 x 15, 366 bytes", 20, 15, 366),
      Loads("32 x 32, 1030 bytes", 32, 32, 1030),
      Loads("60 x 40, 2566 bytes", 60, 40, 2566),
      Loads("3B 00 27 00 is 59 x 39", 59, 39, BlockSize(59, 39)),
      Loads("exactly 4 + w x h bytes", 20, 15, 304),
      Loads("bytes after the block are ignored", 20, 15, 366, std::string(200, '\xFF')),
      Loads("cut inside the pixels: the rest shows colour 0", 20, 15, 4 + 150),
      Loads("cut inside the first row", 10, 10, 7),
      Loads("the header alone: all colour 0", 10, 10, 4),
      Refused("61 x 10", File(Header(61, 10, 1000))),
      Refused("10 x 41", File(Header(10, 41, 1000))),
      Refused("0 x 5", File(Header(0, 5, 100))),
      Refused("65535 x 1", File(Header(65535, 1, 1000))),
      Refused("3 bytes", File("\x0A\x00\x0A")),
      Refused("an empty file", File("")),
      Refused("no such file", {}, "FILE NOT", "FOUND!"),
      Refused("the name is taken as typed, case included", {{"PIC.TPS", SpriteBytes(10, 10, 166, Pattern)}}, "FILE NOT",
              "FOUND!"),
      Refused("a directory of that name", {{"pic.TPS", "", Placed::Directory}}, "FILE NOT", "FOUND!"),
      Refused("a pipe of that name is not waited on", {{"pic.TPS", "", Placed::Pipe}}, "FILE NOT", "FOUND!"),
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Session run;
    run.New(10, 10).CellAt(1, 1).Click(Session::kLoad).Click(Session::kNo, 10).TypeName("pic");
    run.Shot("report").Add("view report-view.png\nwait 2500");
    if (c.line1 != nullptr) run.Click(Session::kNo);
    run.Shot("end").Click(Session::kExit);
    ReplayRun r = RunReplayWith(c.placed, run.text);

    ScreenImage report = ReadShot(r.dir / "report.png"), end = ReadShot(r.dir / "end.png");
    if (c.line1 != nullptr) {
      EXPECT_EQ(Beeps(r.log), (std::vector<int>{1010, 1210, 4000, 220}));
      EXPECT_TRUE(PanelShows(report, c.line1, c.line2));
      // Still the changed sprite, so EXIT asks about saving it.
      EXPECT_EQ(r.status, 124) << r.err;
      std::vector<int> want(100, 0);
      want[11] = 15;
      EXPECT_EQ(ExpectCanvas(end, 10, 10), want);
    } else {
      EXPECT_EQ(Beeps(r.log), (std::vector<int>{1010, 1210, 220}));
      EXPECT_TRUE(PanelShows(report, "Click to", "set pixel"));
      EXPECT_EQ(r.status, 0) << "a loaded sprite is unchanged: EXIT ends at once\n" << r.err;
      std::vector<int> want;
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
          want.push_back(static_cast<std::size_t>(y * c.w + x) < c.pixelBytes ? Pattern(x, y) : 0);
      EXPECT_EQ(ExpectCanvas(end, c.w, c.h), want);
      // The pointer is back, at the screen's centre.
      ScreenImage seen = ReadShot(r.dir / "report-view.png");
      int differ = 0, away = 0;
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
          if (At(seen, x, y) != At(report, x, y)) (x >= 159 && x < 175 && y >= 99 && y < 115 ? differ : away)++;
      EXPECT_GT(differ, 0);
      EXPECT_EQ(away, 0);
    }
  }
}

TEST(SpriteFile, LoadOf60By40SetsTheLargestGrid) {
  ReplayRun r = RunReplayWith(File(SpriteBytes(60, 40, 2566, Pattern)),
                              Session().Click(Session::kLoad, 10).TypeName("pic").Shot("end").text);
  ScreenImage end = ReadShot(r.dir / "end.png");
  // Cells of 4 pixels: the border at x 243 and y 196.
  for (int y = 35; y <= 196; ++y) EXPECT_EQ(At(end, 243, y), 15) << y;
  for (int x = 2; x <= 243; ++x) EXPECT_EQ(At(end, x, 196), 15) << x;
  EXPECT_EQ(At(end, 2 + 4 * 59, 35 + 4 * 39), Pattern(59, 39));
}

// A sprite drawn in four colours, saved, a new sprite made, the file loaded
// again: the file is the preview's block, and the same picture comes back.
TEST(SpriteFile, SaveThenLoadGivesTheSamePicture) {
  const struct {
    int w, h;
  } sizes[] = {{1, 1}, {8, 8}, {10, 10}, {16, 16}, {20, 15}, {32, 32}, {60, 40}, {59, 39}, {60, 1}, {1, 40}};
  for (auto [w, h] : sizes) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    Session run;
    run.New(w, h).Colour(40).Click(Session::kFill).CellAt(0, 0);
    run.Colour(83).CellAt(w - 1, 0).Colour(200).CellAt(0, h - 1).Colour(15).CellAt(w - 1, h - 1);
    run.Shot("before").Click(Session::kSave).Click(Session::kYes, 10).TypeName("rt");
    run.Click(Session::kNew, 700).Add("press left\nwait 50\nrelease left\nwait 600");
    run.Click(Session::kLoad, 10).TypeName("rt").Shot("after").Click(Session::kExit);
    ReplayRun r = RunReplayWith({}, run.text);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Beeps(r.log), (std::vector<int>{620, 880, 990, 880, 1010, 1210, 220}));

    ScreenImage before = ReadShot(r.dir / "before.png"), after = ReadShot(r.dir / "after.png");
    std::vector<int> sprite = ExpectCanvas(before, w, h);
    EXPECT_EQ(ExpectCanvas(after, w, h), sprite);
    std::string file = ReadBytes(r.dir / "rt.TPS");
    std::string want = {static_cast<char>(w), 0, static_cast<char>(h), 0};
    for (int v : sprite) want += static_cast<char>(v);
    want.resize(BlockSize(w, h), '\0');
    EXPECT_EQ(file, want);
    EXPECT_EQ(Entries(r.dir), std::set<std::string>{"rt.TPS"});
  }
}

struct SaveCase {
  const char* name;
  std::vector<Placed> placed;
  const char* typed;
  std::size_t sizeLimit = 0;  // bytes a file may hold; a write beyond fails
  bool saved = true;
  bool asUser = false;  // run as an ordinary user, for whom "ro" is read-only
};

// A changed 60 x 40 sprite saved under a typed name. A failed save leaves
// every file as it was and the sprite still changed: "Retry?" answered No,
// EXIT asks about saving it again. False when the case needs an ordinary
// user and there is none to run as.
bool CheckSave(const SaveCase& c) {
  SCOPED_TRACE(c.name);
  bool shots = c.sizeLimit == 0;  // a shot is a file too
  Session run;
  run.New(60, 40).CellAt(5, 5).Click(Session::kSave).Click(Session::kYes, 10).TypeName(c.typed);
  if (shots) run.Shot("report");
  run.Add("wait 2500");
  if (!c.saved) run.Click(Session::kNo);
  run.Click(Session::kExit);
  if (shots) run.Shot("end");
  ReplayRun r = RunReplayWith(c.placed, run.text, {c.sizeLimit, c.asUser});
  if (r.status == kCannotDropPrivileges) return false;

  std::set<std::string> placed, now = Entries(r.dir);
  for (const Placed& p : c.placed) placed.insert(p.name);
  if (c.saved) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Beeps(r.log), (std::vector<int>{880, 990, 220}));
    placed.insert(std::string(c.typed) + ".TPS");
    EXPECT_EQ(now, placed);
    fs::path saved = r.dir / (std::string(c.typed) + ".TPS");
    if (fs::is_symlink(saved)) saved = r.dir / fs::read_symlink(saved);
    std::string file = ReadBytes(saved);
    EXPECT_EQ(file.size(), 2566u);
    if (file.size() != 2566u) return true;
    EXPECT_EQ(file.substr(0, 4), std::string("\x3C\x00\x28\x00", 4));
    EXPECT_EQ(file[4 + 5 * 60 + 5], '\x0F');
    EXPECT_EQ(file.find_first_not_of('\0', 4), std::size_t{4 + 5 * 60 + 5});
    EXPECT_EQ(file.find_first_not_of('\0', 4 + 5 * 60 + 6), std::string::npos);
  } else {
    EXPECT_EQ(r.status, 124) << r.err;
    EXPECT_EQ(Beeps(r.log), (std::vector<int>{880, 990, 4000, 220}));
    EXPECT_EQ(now, placed);
    for (const Placed& p : c.placed) {
      if (p.kind != Placed::Directory && p.kind != Placed::ReadOnlyDirectory && p.kind != Placed::SharedDirectory) {
        EXPECT_EQ(ReadBytes(r.dir / p.name), p.bytes) << p.name;
      }
    }
    if (shots) {
      EXPECT_TRUE(PanelShows(ReadShot(r.dir / "report.png"), "WRITING", "ERROR!"));
      EXPECT_TRUE(PanelShows(ReadShot(r.dir / "end.png"), "Save current", "sprite?"));
    }
  }
  return true;
}

TEST(SpriteFile, SaveOutcomes) {
  const std::string old = SpriteBytes(10, 10, 166, Pattern);
  const SaveCase cases[] = {
      {"a new file", {}, "pic"},
      {"over a longer file: replaced completely", {{"pic.TPS", std::string(3000, '\xEE')}}, "pic"},
      {"into a directory the name holds", {{"sub", "", Placed::Directory}}, "sub/pic"},
      {"through a link: the file it names is replaced",
       {{"real.TPS", std::string(3000, '\xEE')}, {"pic.TPS", "real.TPS", Placed::Link}},
       "pic"},
      {"a directory that does not exist", {}, "nodir/pic", 0, false},
      {"a directory in place of the file", {{"pic.TPS", "", Placed::Directory}}, "pic", 0, false},
      {"the disk fills up: the old file stays", {{"pic.TPS", old}}, "pic", 2000, false},
      {"the disk fills up: no new file is left", {}, "pic", 2000, false},
  };
  for (const SaveCase& c : cases) EXPECT_TRUE(CheckSave(c)) << c.name;
}

// A save over a file keeps what the program does not own: the owner and
// group (as root), every hard link, a link's own name, and its contents
// wherever the old file has room; a sprite file never keeps set-ID bits.
// The 4 x 4 sprite is 38 bytes, as the old file.
struct KeepCase {
  const char* name;
  const char* typed;
  std::function<void(const fs::path& dir)> prepare;
  std::function<void(const fs::path& dir, const std::string& saved)> check;
};

// A file system of a few pages at `at`, as full as it gets.
struct FullDisk {
  fs::path at;
  bool mounted = false;
  explicit FullDisk(fs::path where, const std::string& old) : at(std::move(where)) {
    fs::create_directories(at);
    mounted = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") == 0;
    if (!mounted) return;
    std::ofstream(at / "pic.TPS", std::ios::binary) << old;
    int fd = ::open((at / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::string page(4096, 'x');
    while (::write(fd, page.data(), page.size()) > 0) {
    }
    while (::write(fd, page.data(), 1) > 0) {
    }
    ::close(fd);
  }
  ~FullDisk() {
    if (mounted) ::umount2(at.c_str(), MNT_DETACH);
  }
};

// Holds a read lease on `file` and lets it go 300 ms after a writer breaks it.
struct LeaseHolder {
  pid_t pid = -1;
  explicit LeaseHolder(const fs::path& file) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      sigset_t broken;
      sigemptyset(&broken);
      sigaddset(&broken, SIGIO);
      sigprocmask(SIG_BLOCK, &broken, nullptr);
      int fd = ::open(file.c_str(), O_RDONLY);
      char held = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0 ? 'y' : 'n';
      if (::write(ready[1], &held, 1) != 1 || held != 'y') _exit(1);
      int signal = 0;
      sigwait(&broken, &signal);
      ::usleep(300000);
      ::fcntl(fd, F_SETLEASE, F_UNLCK);
      _exit(0);
    }
    char held = 'n';
    ::close(ready[1]);
    if (::read(ready[0], &held, 1) != 1 || held != 'y') ADD_FAILURE() << "no read lease on " << file;
    ::close(ready[0]);
  }
  ~LeaseHolder() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
};

TEST(SpriteFile, SaveKeepsWhatItDoesNotOwn) {
  if (geteuid() != 0) GTEST_SKIP() << "giving files to other users and mounting a full disk need root";
  const std::string old = SpriteBytes(4, 4, 38, Pattern);
  std::unique_ptr<FullDisk> disk;
  std::unique_ptr<LeaseHolder> lease;
  const KeepCase cases[] = {
      {"another user's set-user-ID file keeps its owner and group, not the bit", "pic",
       [&](const fs::path& dir) {
         std::ofstream(dir / "pic.TPS", std::ios::binary) << old;
         ASSERT_EQ(::chown((dir / "pic.TPS").c_str(), 1234, 2345), 0);
         ASSERT_EQ(::chmod((dir / "pic.TPS").c_str(), 04755), 0);
       },
       [](const fs::path& dir, const std::string&) {
         struct stat st {};
         ASSERT_EQ(::stat((dir / "pic.TPS").c_str(), &st), 0);
         EXPECT_EQ(st.st_uid, 1234u);
         EXPECT_EQ(st.st_gid, 2345u);
         EXPECT_EQ(st.st_mode & 07777, 0755u);
       }},
      {"a file of two names: both get the new contents", "pic",
       [&](const fs::path& dir) {
         std::ofstream(dir / "pic.TPS", std::ios::binary) << old;
         fs::create_hard_link(dir / "pic.TPS", dir / "other.TPS");
       },
       [](const fs::path& dir, const std::string& saved) {
         EXPECT_EQ(ReadBytes(dir / "other.TPS"), saved);
         EXPECT_TRUE(fs::equivalent(dir / "pic.TPS", dir / "other.TPS"));
       }},
      {"a link to no file: the file is made where it points, the link stays", "pic",
       [](const fs::path& dir) { fs::create_symlink("real.TPS", dir / "pic.TPS"); },
       [](const fs::path& dir, const std::string& saved) {
         EXPECT_TRUE(fs::is_symlink(dir / "pic.TPS"));
         EXPECT_EQ(ReadBytes(dir / "real.TPS"), saved);
       }},
      {"a full disk: the old file's own room takes the new contents", "disk/pic",
       [&](const fs::path& dir) {
         disk = std::make_unique<FullDisk>(dir / "disk", old);
         if (!disk->mounted) GTEST_SKIP() << "no tmpfs could be mounted";
       },
       [&](const fs::path&, const std::string&) { disk.reset(); }},
      {"a file under a read lease: saved once the lease is let go", "pic",
       [&](const fs::path& dir) {
         std::ofstream(dir / "pic.TPS", std::ios::binary) << old;
         lease = std::make_unique<LeaseHolder>(dir / "pic.TPS");
       },
       [&](const fs::path&, const std::string&) { lease.reset(); }},
  };
  for (const KeepCase& c : cases) {
    SCOPED_TRACE(c.name);
    Session run;
    run.New(4, 4).CellAt(1, 1).Click(Session::kSave).Click(Session::kYes, 10).TypeName(c.typed);
    run.Add("wait 2500").Click(Session::kExit);
    RunLimits limits;
    limits.prepare = c.prepare;
    ReplayRun r = RunReplayWith({}, run.text, limits);
    std::string saved = ReadBytes(r.dir / (std::string(c.typed) + ".TPS"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Beeps(r.log), (std::vector<int>{880, 990, 220}));
    EXPECT_EQ(saved.size(), 38u);
    EXPECT_NE(saved, old);
    EXPECT_EQ(saved.substr(0, 4), std::string("\x04\x00\x04\x00", 4));
    EXPECT_EQ(saved.find_first_not_of('\0', 4), std::size_t{4 + 1 * 4 + 1});
    c.check(r.dir, saved);
  }
}

// A base name that is empty or only dots and blanks makes no file: a save
// fails as a file that cannot be made does, and writes nothing, also where
// a file of that name is there; LOAD finds no file, also where one is.
const char* const kNamesOfNoFile[] = {"", ".", "..", "...", " ", "   ", ". .", "sub/", "sub/..", "sub/ . "};

TEST(SpriteFile, NamesOfNoFile) {
  const std::string old = SpriteBytes(10, 10, 166, Pattern);
  for (const char* typed : kNamesOfNoFile) {
    const std::string file = std::string(typed) + ".TPS";
    EXPECT_TRUE(CheckSave({typed, {{"sub", "", Placed::Directory}}, typed, 0, false}));
    EXPECT_TRUE(CheckSave({typed, {{"sub", "", Placed::Directory}, {file, old}}, typed, 0, false}));

    SCOPED_TRACE(std::string("LOAD of '") + typed + "'");
    Session load;
    load.Click(Session::kLoad, 10).TypeName(typed).Shot("report").Add("wait 2500").Click(Session::kNo);
    ReplayRun r = RunReplayWith({{"sub", "", Placed::Directory}, {file, old}}, load.text);
    EXPECT_EQ(Beeps(r.log), (std::vector<int>{1010, 1210, 4000}));
    EXPECT_TRUE(PanelShows(ReadShot(r.dir / "report.png"), "FILE NOT", "FOUND!"));
  }
  // Names beside those are names as any other.
  for (const char* typed : {" x", "x.", ".x", "sub/ x"}) {
    EXPECT_TRUE(CheckSave({typed, {{"sub", "", Placed::Directory}}, typed}));
  }
}

// Where no new file can be made beside it, or may not replace it, a
// writable file is rewritten in place, and written back when that fails.
// "ro" is read-only to the ordinary user the save runs as ("nobody" when
// the tests run as root), and "tmp" is that user's only for its own files.
TEST(SpriteFile, SaveInAReadOnlyFolder) {
  const std::string old = SpriteBytes(10, 10, 166, Pattern);
  const SaveCase cases[] = {
      {"its writable file is rewritten",
       {{"ro", "", Placed::ReadOnlyDirectory}, {"ro/pic.TPS", old, Placed::SharedFile}},
       "ro/pic",
       0,
       true,
       true},
      {"a longer file is rewritten and cut",
       {{"ro", "", Placed::ReadOnlyDirectory}, {"ro/pic.TPS", std::string(3000, '\xEE'), Placed::SharedFile}},
       "ro/pic",
       0,
       true,
       true},
      {"the disk fills up and the old contents come back",
       {{"ro", "", Placed::ReadOnlyDirectory}, {"ro/pic.TPS", old, Placed::SharedFile}},
       "ro/pic",
       2000,
       false,
       true},
      {"a new name", {{"ro", "", Placed::ReadOnlyDirectory}}, "ro/pic", 0, false, true},
      {"another's writable file where only one's own may be replaced",
       {{"tmp", "", Placed::SharedDirectory}, {"tmp/pic.TPS", old, Placed::SharedFile}},
       "tmp/pic",
       0,
       true,
       true},
      {"a read-only file",
       {{"ro", "", Placed::ReadOnlyDirectory}, {"ro/pic.TPS", old, Placed::ReadOnlyFile}},
       "ro/pic",
       0,
       false,
       true},
  };
  for (const SaveCase& c : cases) {
    if (!CheckSave(c)) GTEST_SKIP() << "no ordinary user to run as: root cannot run the program as nobody";
  }
}

// A save removes the new files that processes of this machine which no
// longer run left beside their sprites in that folder (a kill in the
// middle of a save); those of running processes, those of other machines
// (a folder may be shared), and anything else, stay.
TEST(SpriteFile, SaveRemovesStaleTemporaries) {
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  const uint64_t here = ThisHost(), elsewhere = here ^ 1;
  const std::string ours = TemporaryName(here, dead, 0);
  const std::vector<std::string> stale = {ours, TemporaryName(here, dead, 17)};
  const std::set<std::string> kept = {TemporaryName(here, getpid(), 0),
                                      TemporaryName(here, 1, 0),
                                      TemporaryName(elsewhere, dead, 0),
                                      ours.substr(0, ours.size() - 1) + "x",
                                      "x" + ours,
                                      "pic.TPS~" + std::to_string(dead) + "-0",
                                      "sub",
                                      "sub/" + ours};
  std::vector<Placed> placed = {{"sub", "", Placed::Directory}};
  for (const std::string& name : stale) placed.push_back({name, "part of a sprite"});
  for (const std::string& name : kept)
    if (name != "sub") placed.push_back({name, "part of a sprite"});
  Session run;
  run.New(10, 10).CellAt(1, 1).Click(Session::kSave).Click(Session::kYes, 10).TypeName("pic").Click(Session::kExit);
  ReplayRun r = RunReplayWith(placed, run.text);
  EXPECT_EQ(r.status, 0) << r.err;
  std::set<std::string> want = kept;
  want.insert("pic.TPS");
  EXPECT_EQ(Entries(r.dir), want);
}

// A read-only sprite file loads, and a save does not replace it.
TEST(SpriteFile, ReadOnlyFiles) {
  const std::string old = SpriteBytes(16, 16, 262, Pattern);
  const std::vector<Placed> placed = {{"pic.TPS", old, Placed::ReadOnlyFile}};
  Session load;
  load.Click(Session::kLoad, 10).TypeName("pic").Shot("end").Click(Session::kExit);
  ReplayRun r = RunReplayWith(placed, load.text, {.unprivileged = true});
  if (r.status == kCannotDropPrivileges) GTEST_SKIP() << "no ordinary user to run as";
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Beeps(r.log), (std::vector<int>{1010, 1210, 220}));
  std::vector<int> want;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) want.push_back(Pattern(x, y));
  EXPECT_EQ(ExpectCanvas(ReadShot(r.dir / "end.png"), 16, 16), want);

  Session save;
  save.New(10, 10).CellAt(1, 1).Click(Session::kSave).Click(Session::kYes, 10).TypeName("pic").Shot("report");
  r = RunReplayWith(placed, save.text, {.unprivileged = true});
  EXPECT_EQ(Beeps(r.log), (std::vector<int>{880, 990, 4000}));
  EXPECT_TRUE(PanelShows(ReadShot(r.dir / "report.png"), "WRITING", "ERROR!"));
  EXPECT_EQ(ReadBytes(r.dir / "pic.TPS"), old);
  EXPECT_EQ(Entries(r.dir), std::set<std::string>{"pic.TPS"});
}

// Names are typed and shown in code page 437 and stored as UTF-8, so a
// file manager shows them as typed: every character of the upper half, a
// name in ASCII byte for byte, and LOAD of a typed name finds the file
// another program made under that name.
TEST(SpriteFile, NamesAreUtf8OnDisk) {
  // The 128 characters of codes 128 to 255, in code order.
  const std::string upper =
      "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
      "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
  // ⌂ is code 127, which Ctrl+Backspace types too: the file shows it as the
  // band does, and no control code reaches the name.
  std::vector<std::string> names = {"Car_1-x.y", "café", "ÄÖÜß½░", "AB⌂C"};
  for (std::size_t at = 0, count = 0; at < upper.size(); ++count) {
    std::size_t start = at;
    for (int i = 0; i < 9 && at < upper.size(); ++i) {
      do ++at;
      while (at < upper.size() && (static_cast<unsigned char>(upper[at]) & 0xC0) == 0x80);
    }
    names.push_back(upper.substr(start, at - start));
  }
  Session run;
  run.New(4, 3).CellAt(1, 1).Click(Session::kSave).Click(Session::kYes, 10).TypeName(names[0]);
  std::set<std::string> want = {names[0] + ".TPS"};
  for (std::size_t i = 1; i < names.size(); ++i) {
    run.Click(Session::kSave).Click(Session::kYes).Click(Session::kNo, 10).TypeName(names[i]);
    want.insert(names[i] + ".TPS");
  }
  ReplayRun r = RunReplayWith({}, run.text);
  EXPECT_EQ(r.status, 124) << r.err;
  EXPECT_EQ(Entries(r.dir), want);
  const std::string block = SpriteBytes(4, 3, BlockSize(4, 3), [](int x, int y) { return x == 1 && y == 1 ? 15 : 0; });
  for (const std::string& name : names) EXPECT_EQ(ReadBytes(r.dir / (name + ".TPS")), block) << name;

  Session load;
  load.Click(Session::kLoad, 10).TypeName("naïve½").Shot("end");
  r = RunReplayWith({{"naïve½.TPS", SpriteBytes(16, 16, 262, Pattern)}}, load.text);
  EXPECT_EQ(Beeps(r.log), (std::vector<int>{1010, 1210}));
  std::vector<int> pixels;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) pixels.push_back(Pattern(x, y));
  EXPECT_EQ(ExpectCanvas(ReadShot(r.dir / "end.png"), 16, 16), pixels);
}

// A failed save forgets the name: "Retry?" answered Yes asks for one
// again, and so does the next SAVE after giving up.
TEST(SpriteFile, AFailedSaveAsksForANameAgain) {
  Session run;
  run.New(10, 10).CellAt(1, 1).Click(Session::kSave).Click(Session::kYes, 10).TypeName("nodir/a", 3000);
  run.Click(Session::kYes, 10).TypeName("nodir/b", 3000).Click(Session::kNo);
  run.Click(Session::kSave).Click(Session::kYes, 10).Add("wait 300").Shot("asked").TypeName("c");
  ReplayRun r = RunReplayWith({}, run.text);
  EXPECT_EQ(Beeps(r.log), (std::vector<int>{880, 990, 4000, 990, 4000, 880, 990}));
  EXPECT_EQ(Entries(r.dir), std::set<std::string>{"c.TPS"});
  // No "Save as" question: the band is up at once.
  ScreenImage asked = ReadShot(r.dir / "asked.png");
  EXPECT_EQ(At(asked, 1, 80), 15);
  EXPECT_EQ(At(asked, 318, 110), 15);
}

}  // namespace
}  // namespace orvex::test
