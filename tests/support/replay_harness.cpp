/*
 * Runs the replay program as a child process in a fresh directory and reads back what it left
 * there. RunReplayWith builds the usual command line and passes it to RunReplayCommand, which
 * writes the script, places the files, forks, applies the limits in the child and gathers status,
 * output and log. The directories go on one static list that is emptied from disk when the test
 * process exits. ReadShot, Beeps and ExpectCanvas turn shots and logs into values a test can
 * compare.
 */
#include "support/replay_harness.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "machine/palette.h"

namespace orvex::test {
namespace {

// The runs' directories, removed when the tests end unless
// ORVEX_KEEP_TEST_DIRS is set (to look at the shots of a failure).
struct RunDirectories {
  std::vector<std::filesystem::path> dirs;
  ~RunDirectories() {
    if (std::getenv("ORVEX_KEEP_TEST_DIRS") != nullptr) return;
    std::error_code ignored;
    for (const auto& d : dirs) {
      // A directory placed with mode 0555 does not let its entries be removed, so the owner's
      // rights come back before remove_all. Each one is opened up before the iterator steps into
      // it.
      for (const auto& e : std::filesystem::recursive_directory_iterator(d, ignored))
        if (e.is_directory(ignored))
          std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                       ignored);
      std::filesystem::remove_all(d, ignored);
    }
  }
};

// The program as an ordinary user can run it: a copy in the temporary
// folder, for a build inside a folder only root may enter.
std::string ReplayForAnyone(RunDirectories& made) {
  // The lambda runs at the first call only, so one copy serves all runs of this process.
  static const std::string copy = [&made] {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("orvex-test-bin-" + std::to_string(getpid()));
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    made.dirs.push_back(dir);
    std::filesystem::copy_file(ORVEX_REPLAY_PATH, dir / "orvex-replay",
                               std::filesystem::copy_options::overwrite_existing, ec);
    // Explicit modes, because the umask may have taken away the rights another user needs to enter
    // the folder and run the copy.
    chmod(dir.c_str(), 0755);
    chmod((dir / "orvex-replay").c_str(), 0755);
    // If the copy failed the original path is used, and the access check in the child decides
    // whether the unprivileged user can run it.
    return ec ? std::string(ORVEX_REPLAY_PATH) : (dir / "orvex-replay").string();
  }();
  return copy;
}

RunDirectories& MadeDirectories() {
  static RunDirectories made;
  return made;
}

}  // namespace

std::filesystem::path TempDir(const std::string& name) {
  // The process id separates test programs running side by side, the counter the calls within one:
  // the first two calls in process 412, both named "test", give orvex-test-412-0 and
  // orvex-test-412-1.
  static std::atomic<int> counter{0};
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("orvex-" + name + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  MadeDirectories().dirs.push_back(dir);
  return dir;
}

std::set<std::string> FileNames(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// A file that can't be opened gives an empty string, which is how a run without a log ends up with
// an empty `log`.
std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

ReplayRun RunReplayCommand(const std::vector<Placed>& placed, const std::string& script,
                           const std::vector<std::string>& replayArgs, RunLimits limits, RunInput input) {
  ReplayRun run;
  run.dir = TempDir("test");
  RunDirectories& made = MadeDirectories();
  std::ofstream(run.dir / "script.txt", std::ios::binary) << script;
  for (const Placed& p : placed) {
    // Entries are made in the order given, so a directory has to come before the files inside it.
    std::filesystem::path at = run.dir / p.name;
    if (p.kind == Placed::Directory || p.kind == Placed::ReadOnlyDirectory || p.kind == Placed::SharedDirectory) {
      std::filesystem::create_directories(at);
      continue;
    }
    if (p.kind == Placed::Pipe) {
      EXPECT_EQ(mkfifo(at.c_str(), 0644), 0) << at;
      continue;
    }
    if (p.kind == Placed::Link) {
      std::filesystem::create_symlink(p.bytes, at);
      continue;
    }
    std::ofstream(at, std::ios::binary) << p.bytes;
    if (p.kind == Placed::ReadOnlyFile) chmod(at.c_str(), 0444);
    if (p.kind == Placed::SharedFile) chmod(at.c_str(), 0666);
  }
  // Directory modes wait until everything is placed, since a read-only directory would refuse an
  // ordinary user's files.
  for (const Placed& p : placed) {
    if (p.kind == Placed::ReadOnlyDirectory) chmod((run.dir / p.name).c_str(), 0555);
    if (p.kind == Placed::SharedDirectory) chmod((run.dir / p.name).c_str(), 01777);
  }

  if (limits.prepare) limits.prepare(run.dir);

  constexpr uid_t kNobody = 65534;
  // Root passes over permission bits, so read-only cases mean something only after the change of
  // user. An ordinary user has nothing to drop.
  bool drop = limits.unprivileged && geteuid() == 0;
  // Only the directory itself changes hands, so the program can create files in it while the
  // placed files keep their owner.
  if (drop && chown(run.dir.c_str(), kNobody, kNobody) != 0) run.status = kCannotDropPrivileges;

  const std::string program = drop ? ReplayForAnyone(made) : ORVEX_REPLAY_PATH;
  // Without a child the wait below is skipped and the status stays kCannotDropPrivileges.
  pid_t child = run.status == kCannotDropPrivileges ? -1 : fork();
  if (child == 0) {
    // Groups and group id go first, because after setuid the process no longer has the right to
    // change them.
    if (drop && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0 ||
                 access(program.c_str(), X_OK) != 0))
      _exit(kCannotDropPrivileges);
    if (chdir(run.dir.c_str()) != 0) _exit(kCannotDropPrivileges);
    int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(125);
    if (limits.fileSize > 0) {
      // The program itself must turn a write past the limit into an error.
      std::signal(SIGXFSZ, SIG_DFL);
      rlimit limit{limits.fileSize, limits.fileSize};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    if (input.kind == RunInput::File) {
      // The child is already in run.dir, so a relative name is looked up there.
      int in = open(input.file.c_str(), O_RDONLY);
      if (in < 0 || dup2(in, 0) < 0) _exit(125);
    }
    if (input.kind == RunInput::ScriptThroughPipe) {
      // This process writes the script into the pipe and then waits for
      // the program, which may stop reading at any point.
      int ends[2];
      if (pipe(ends) != 0) _exit(125);
      // The outer child stays behind as the writer, while the inner one leaves this block and
      // becomes the program.
      pid_t replay = fork();
      if (replay > 0) {
        close(ends[0]);
        // When the program stops reading, write now returns an error and the loop ends. The
        // default action would kill this process before it could pass on the status.
        std::signal(SIGPIPE, SIG_IGN);
        std::string bytes = ReadBytes("script.txt");
        for (std::size_t done = 0; done < bytes.size();) {
          ssize_t n = write(ends[1], bytes.data() + done, bytes.size() - done);
          if (n <= 0) break;
          // write may take fewer bytes than offered, so the next round goes on from where this one
          // stopped.
          done += static_cast<std::size_t>(n);
        }
        // This gives the program its end of file. It has to come before waitpid, or a program that
        // reads to the end and this process would wait for each other.
        close(ends[1]);
        int raw = 0;
        if (waitpid(replay, &raw, 0) != replay || !WIFEXITED(raw)) _exit(126);
        _exit(WEXITSTATUS(raw));
      }
      if (replay < 0 || dup2(ends[0], 0) < 0) _exit(125);
      close(ends[0]);
      // If the program kept a write end itself, its standard input would never reach end of file.
      close(ends[1]);
    }
    std::vector<const char*> argv = {"orvex-replay"};
    for (const std::string& a : replayArgs) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    execv(program.c_str(), const_cast<char* const*>(argv.data()));
    // _exit skips static destructors; the forked copy of the directory list would otherwise delete
    // the run's files under the parent.
    _exit(127);
  }
  int raw = 0;
  rusage usage{};
  if (child > 0 && wait4(child, &raw, 0, &usage) == child) {
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.maxResidentKb = usage.ru_maxrss;
  }
  run.out = ReadBytes(run.dir / "stdout.txt");
  run.err = ReadBytes(run.dir / "stderr.txt");
  run.log = ReadBytes(run.dir / "log.txt");
  return run;
}

ReplayRun RunReplayWith(const std::vector<Placed>& placed, const std::string& script, RunLimits limits,
                        const std::vector<std::string>& args, const std::vector<std::string>& options) {
  // The log name is fixed because RunReplayCommand reads log.txt. Options stand before the script
  // and the program's arguments after it, so {"-s"} gives `--log log.txt script.txt -s`.
  std::vector<std::string> replayArgs = {"--log", "log.txt"};
  replayArgs.insert(replayArgs.end(), options.begin(), options.end());
  replayArgs.push_back("script.txt");
  replayArgs.insert(replayArgs.end(), args.begin(), args.end());
  return RunReplayCommand(placed, script, replayArgs, limits);
}

ScreenImage ReadShot(const std::filesystem::path& file) {
  ScreenImage image{};
  std::string bytes = ReadBytes(file);
  EXPECT_FALSE(bytes.empty()) << file;
  if (bytes.empty()) return image;
  // The raw format first: indexed, 8 bits, the default palette.
  png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(reader);
  std::FILE* f = std::fopen(file.c_str(), "rb");
  // libpng jumps back here when a call below fails, so reader, info and f are all set before this
  // point.
  if (setjmp(png_jmpbuf(reader))) {
    ADD_FAILURE() << "unreadable PNG " << file;
    png_destroy_read_struct(&reader, &info, nullptr);
    std::fclose(f);
    return image;
  }
  png_init_io(reader, f);
  png_read_info(reader, info);
  EXPECT_EQ(png_get_image_width(reader, info), 320u);
  EXPECT_EQ(png_get_image_height(reader, info), 200u);
  EXPECT_EQ(png_get_color_type(reader, info), PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png_get_bit_depth(reader, info), 8);
  png_colorp palette = nullptr;
  int entries = 0;
  png_get_PLTE(reader, info, &palette, &entries);
  EXPECT_EQ(entries, 256);
  for (int i = 0; i < entries && i < 256; ++i) {
    const Rgb& want = kDefaultPalette[static_cast<std::size_t>(i)];
    EXPECT_TRUE(palette[i].red == want.r && palette[i].green == want.g && palette[i].blue == want.b)
        << "palette entry " << i;
  }
  // png_read_row writes a full row of the file, so a wider or deeper picture would run past the
  // 320 bytes meant for it.
  if (png_get_image_width(reader, info) == 320 && png_get_image_height(reader, info) == 200 &&
      png_get_bit_depth(reader, info) == 8) {
    for (int y = 0; y < 200; ++y) png_read_row(reader, &image[static_cast<std::size_t>(y * 320)], nullptr);
  }
  png_destroy_read_struct(&reader, &info, nullptr);
  std::fclose(f);
  return image;
}

std::vector<int> Beeps(const std::string& log) {
  std::vector<int> beeps;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    long time = 0;
    std::string what;
    int hz = 0;
    // A line counts only if it reads as time, word and number: "120 beep 440" adds 440, while "0
    // exit 0" parses but is passed over.
    if (words >> time >> what >> hz && what == "beep") beeps.push_back(hz);
  }
  return beeps;
}

// Takes the sprite from the preview at (250, 37) and checks that the canvas shows it enlarged. It
// stops at the first wrong pixel, so one mistake gives one failure, and returns the sprite either
// way.
std::vector<int> ExpectCanvas(const ScreenImage& s, int w, int h, const std::string& where) {
  // The largest whole factor that fits both ways: a 16x16 sprite gives min(15, 10) = 10.
  int c = std::min(240 / w, 160 / h);
  std::vector<int> sprite;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) sprite.push_back(At(s, 250 + i, 37 + j));
  for (int y = 35; y <= 197; ++y)
    for (int x = 2; x <= 243; ++x) {
      // For 16x16 at factor 10 the sprite covers x 2 to 161 and y 35 to 194, with lines of colour
      // 15 at x 163 and y 196 and 0 elsewhere. Pixel (25, 47) falls in column 2 of row 1, which is
      // sprite entry 18.
      int want = 0;
      if (x < 2 + w * c && y < 35 + h * c)
        want = sprite[static_cast<std::size_t>((y - 35) / c * w + (x - 2) / c)];
      else if ((x == w * c + 3 && y <= h * c + 36) || (y == h * c + 36 && x <= w * c + 3))
        want = 15;
      if (At(s, x, y) != want) {
        ADD_FAILURE() << where << ": pixel " << x << "," << y << " is " << int{At(s, x, y)} << ", not " << want;
        return sprite;
      }
    }
  for (int y = 36; y <= 79; ++y)
    for (int x = 246; x <= 315; ++x)
      if ((x >= 250 + w || y >= 37 + h) && At(s, x, y) != 0) {
        ADD_FAILURE() << where << ": preview pixel " << x << "," << y << " outside the sprite";
        return sprite;
      }
  return sprite;
}

}  // namespace orvex::test
