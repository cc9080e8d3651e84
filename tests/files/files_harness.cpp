#include "files/files_harness.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/font_data.h"
#include "support/program_fixture.h"
#include "ui/message_panel.h"

namespace orvex::test {

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

ReplayRun RunReplayWith(const std::vector<Placed>& placed, const std::string& script, RunLimits limits) {
  static std::atomic<int> counter{0};
  ReplayRun run;
  run.dir = std::filesystem::temp_directory_path() /
            ("orvex-files-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(run.dir);
  std::filesystem::create_directories(run.dir);
  std::ofstream(run.dir / "script.txt", std::ios::binary) << script;
  for (const Placed& p : placed) {
    std::filesystem::path at = run.dir / p.name;
    if (p.kind == Placed::Directory) {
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
  }

  constexpr uid_t kNobody = 65534;
  bool drop = limits.unprivileged && geteuid() == 0;
  if (drop && chown(run.dir.c_str(), kNobody, kNobody) != 0) run.status = kCannotDropPrivileges;

  pid_t child = run.status == kCannotDropPrivileges ? -1 : fork();
  if (child == 0) {
    if (drop && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0 ||
                 access(ORVEX_REPLAY_PATH, X_OK) != 0))
      _exit(kCannotDropPrivileges);
    if (chdir(run.dir.c_str()) != 0) _exit(kCannotDropPrivileges);
    int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(125);
    if (limits.fileSize > 0) {
      // A write past the limit then fails with an error instead of a signal.
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{limits.fileSize, limits.fileSize};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    execl(ORVEX_REPLAY_PATH, "orvex-replay", "--log", "log.txt", "script.txt", static_cast<char*>(nullptr));
    _exit(127);
  }
  int raw = 0;
  if (child > 0 && waitpid(child, &raw, 0) == child) run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadBytes(run.dir / "stdout.txt");
  run.err = ReadBytes(run.dir / "stderr.txt");
  run.log = ReadBytes(run.dir / "log.txt");
  return run;
}

std::size_t BlockSize(int w, int h) { return static_cast<std::size_t>(8 * ((w + 7) / 8) * h + 6); }

std::string SpriteBytes(int w, int h, std::size_t length, int (*pixel)(int x, int y)) {
  std::string bytes = {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8 & 0xFF), static_cast<char>(h & 0xFF),
                       static_cast<char>(h >> 8 & 0xFF)};
  for (int y = 0; y < h && bytes.size() < length; ++y)
    for (int x = 0; x < w && bytes.size() < length; ++x) bytes += static_cast<char>(pixel(x, y));
  bytes.resize(length, '\0');
  return bytes;
}

std::string EchoedText(const ScreenImage& screen) {
  std::string text;
  for (int column = 3; column <= 39; ++column) {
    int left = 8 * (column - 1), top = 96;
    char seen = '\x01';
    for (int code = 32; code < 256 && seen == '\x01'; ++code) {
      bool same = true;
      for (int r = 0; r < 8 && same; ++r)
        for (int c = 0; c < 8 && same; ++c) {
          bool on = kPcFont8x8[static_cast<std::size_t>(code)][static_cast<std::size_t>(r)] & (0x80 >> c);
          same = At(screen, left + c, top + r) == (on ? 10 : 0);
        }
      if (same) seen = static_cast<char>(code);
    }
    text += seen;
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

bool PanelShows(const ScreenImage& screen, const std::string& line1, const std::string& line2) {
  auto fixture = std::make_unique<ProgramOnReplay>();
  Program& p = fixture->program;
  StartWorkspace(p);
  ShowMessage(p, line1, line2);
  // The two lines; a question's buttons below them are left out.
  for (int y = 83; y <= 108; ++y)
    for (int x = 246; x <= 315; ++x)
      if (At(screen, x, y) != GetPixel(p.screen(), x, y)) return false;
  return true;
}

Session& Session::Add(const std::string& lines) {
  text += lines;
  if (!lines.empty() && lines.back() != '\n') text += '\n';
  return *this;
}

Session& Session::Click(Point at, int wait) {
  return Add("click " + std::to_string(at.x) + " " + std::to_string(at.y) + "\nwait " + std::to_string(wait));
}

Session& Session::New(int width, int height) {
  w = width;
  h = height;
  Click(kNew, 700);
  std::string corner = std::to_string(30 + 3 * width) + " " + std::to_string(55 + 3 * height);
  return Add("move " + corner + "\nwait 50\npress left\nwait 50\nrelease left\nwait 600");
}

Session& Session::CellAt(int i, int j) {
  int c = std::min(240 / w, 160 / h);
  return Click({2 + i * c + c / 2, 35 + j * c + c / 2}, 300);
}

Session& Session::Colour(int colour) {
  Click(BankBox(colour / 16), 100);
  return Click(ColourBox(colour % 16), 100);
}

Session& Session::TypeName(const std::string& name, int wait) {
  return Add("wait 300\ntype " + name + "\nkey enter\nwait " + std::to_string(wait));
}

Session& Session::Shot(const std::string& name) { return Add("shot " + name + ".png"); }

}  // namespace orvex::test
