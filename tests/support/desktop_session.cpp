/*
 * Runs the desktop program against an Xvfb server of its own and drives it from outside with
 * xdotool. VirtualDisplay forks the server and keeps its process and display name; DesktopSession
 * forks the program on that display, reaps it once and caches its status. WaitForWindow has to
 * succeed before Move, Click or Screenshot, because it finds the window id they hand to the tools.
 * Pointer moves and screenshots go through the same layout mapping, so tests speak in the
 * program's screen pixels.
 */
#include "support/desktop_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "backends/desktop/scaler.h"
#include "machine/palette.h"

// Last: its macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>

namespace orvex::test {
namespace {

// The server of `display` takes connections (a socket may be a dead one's).
bool TakesConnections(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) return false;
  XCloseDisplay(d);
  return true;
}

// Output of a shell command, or empty.
std::string CommandOutput(const std::string& command) {
  std::string out;
  if (std::FILE* f = popen(command.c_str(), "r")) {
    char buffer[256];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    pclose(f);
  }
  return out;
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// An exit keeps its own status and a death by signal becomes 128 plus the signal, so SIGKILL (9)
// reads as 137.
int StatusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1; }

}  // namespace

bool DesktopSessionsPossible() {
  // `import` is needed by Screenshot alone, but without it the answer is still false for every
  // session.
  return access("/usr/bin/Xvfb", X_OK) == 0 && access("/usr/bin/xdotool", X_OK) == 0 &&
         access("/usr/bin/import", X_OK) == 0;
}

VirtualDisplay::VirtualDisplay() {
  // The server picks a free display itself and writes its number to the
  // pipe once it takes connections, so runs side by side never collide.
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return;
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    int fd = dup(ready[1]);  // without close-on-exec
    std::string fdText = std::to_string(fd);
    // Without -noreset the server resets when its last client goes, and a
    // program that connects in that moment is turned away.
    execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-noreset", "-screen", "0", "1280x1024x24",
          "-nolisten", "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent has to drop its write end, or the read below would never meet end of file when the
  // server dies without writing a number.
  close(ready[1]);
  std::string number;
  char c;
  while (child > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
  close(ready[0]);
  // pid_ is set only after the server has answered, so ok() stays false on every failed path.
  if (child > 0 && !number.empty() && TakesConnections(":" + number)) {
    pid_ = child;
    name_ = ":" + number;
  } else if (child > 0 && kill(child, SIGTERM) == 0) {
    // kill also succeeds on a child that has exited but is not yet reaped, so a failed exec is
    // collected here too.
    waitpid(child, nullptr, 0);
  }
}

VirtualDisplay::~VirtualDisplay() { Kill(); }

void VirtualDisplay::Freeze() {
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void VirtualDisplay::Thaw() {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

void VirtualDisplay::Kill() {
  if (pid_ <= 0) return;
  // A stopped process does not act on SIGTERM until it is continued, so a frozen server would
  // leave waitpid blocked.
  Thaw();
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  // Turns a second Kill into a no-op, so the destructor can follow a test that ended the server
  // itself.
  pid_ = -1;
}

DesktopSession::DesktopSession(const VirtualDisplay& display, const std::filesystem::path& dir,
                               const std::vector<std::string>& args, SessionLimits limits)
    : display_(display), dir_(dir) {
  std::filesystem::create_directories(dir_);
  std::string terminal;
  if (limits.onTerminal) {
    // O_CLOEXEC keeps the master side out of the started program. CloseTerminal then closes the
    // last copy, which is what makes the kernel hang up.
    terminal_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal_ < 0 || grantpt(terminal_) != 0 || unlockpt(terminal_) != 0) {
      ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
      // pid_ is still -1 here, so Running() answers false and Wait() returns -1.
      return;
    }
    terminal = ptsname(terminal_);
  }
  pid_ = fork();
  if (pid_ == 0) {
    if (chdir(dir_.c_str()) != 0) _exit(127);
    // As from an interactive shell, whatever the test runner ignores.
    for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
    int in = -1, out = -1;
    if (limits.onTerminal) {
      // A new session: the terminal it opens first becomes its own.
      if (setsid() < 0) _exit(127);
      in = out = open(terminal.c_str(), O_RDWR);
    } else {
      in = open("/dev/null", O_RDONLY);
      out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    // Opened even when errors go to the closed pipe, so Errors() then finds an empty file.
    int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int closed[2];
    if (limits.errorsToAClosedPipe) {
      if (pipe(closed) != 0) _exit(127);
      // The read end closes before the program starts, so its very first write to standard error
      // already has no reader.
      close(closed[0]);
      err = closed[1];
    }
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // The limit counts for the redirected stdout.txt and stderr.txt as well as for the program's
    // own files.
    if (limits.fileSize > 0) {
      rlimit limit{limits.fileSize, limits.fileSize};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    setenv("DISPLAY", display_.name().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<char*> argv{const_cast<char*>(ORVEX_DESKTOP_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The directory has already changed, so a relative ORVEX_DESKTOP_PATH would be looked up
    // inside dir_.
    execv(ORVEX_DESKTOP_PATH, argv.data());
    _exit(127);
  }
}

DesktopSession::~DesktopSession() {
  // Running() reaps a program that has already ended, so SIGKILL goes only to a child that still
  // holds this process number.
  if (Running()) {
    kill(pid_, SIGKILL);
    Wait();
  }
  CloseTerminal();
}

void DesktopSession::CloseTerminal() {
  if (terminal_ >= 0) close(terminal_);
  terminal_ = -1;
}

bool DesktopSession::Xdotool(const std::string& args) {
  std::string command = "DISPLAY=" + display_.name() + " xdotool " + args + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Polls up to 600 times with 100 ms between, so for at least a minute, and gives up early once
// Running() sees that the program has ended.
bool DesktopSession::WaitForWindow() {
  // Generous: a sanitizer build starts slowly.
  for (int tries = 0; tries < 600 && Running(); ++tries) {
    std::string found =
        CommandOutput("DISPLAY=" + display_.name() + " xdotool search --onlyvisible --name '^ORVEX$' 2>/dev/null");
    if (!found.empty()) {
      // xdotool prints one id per line; the first one is kept for all later commands.
      window_ = found.substr(0, found.find('\n'));
      Settle(300);
      return true;
    }
    Sleep(100);
  }
  return false;
}

void DesktopSession::Move(int x, int y) {
  // The size is asked for on every move, so positions stay right after the window has been
  // resized.
  std::string geometry = CommandOutput("DISPLAY=" + display_.name() + " xdotool getwindowgeometry " + window_);
  int w = 0, h = 0;
  std::size_t at = geometry.find("Geometry: ");
  if (at != std::string::npos) std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &w, &h);
  // Callers count from 1 and the layout from 0, so (1, 1) becomes screen pixel (0, 0).
  WindowPoint p = ScreenToWindow(MakeLayout(w, h), x - 1, y - 1);
  Xdotool("mousemove --window " + window_ + " " + std::to_string(p.x) + " " + std::to_string(p.y));
}

void DesktopSession::Click(int x, int y, int settleMs, int button) {
  Move(x, y);
  Settle(150);
  // Once more, in case the program put the pointer elsewhere meanwhile.
  Move(x, y);
  Settle(100);
  Xdotool("click " + std::to_string(button));
  Settle(settleMs);
}

void DesktopSession::Type(const std::string& text) {
  // The shell sees the text inside single quotes, so the text must not contain one itself.
  Xdotool("type --delay 60 '" + text + "'");
  Settle(200);
}

void DesktopSession::Key(const std::string& xdotoolKey) {
  Xdotool("key " + xdotoolKey);
  Settle(200);
}

void DesktopSession::Settle(int ms) { Sleep(ms); }

// Once reaped, the number may be another process's.
void DesktopSession::Signal(int signal) {
  if (pid_ > 0 && status_ < 0) kill(pid_, signal);
}

bool DesktopSession::Running() {
  // status_ is -1 until the program has been reaped, and that decides here and in Wait() whether
  // waitpid may still be called.
  if (pid_ <= 0 || status_ >= 0) return false;
  int raw = 0;
  if (waitpid(pid_, &raw, WNOHANG) != pid_) return true;
  status_ = StatusOf(raw);
  return false;
}

int DesktopSession::Wait() {
  if (status_ < 0 && pid_ > 0) {
    int raw = 0;
    if (waitpid(pid_, &raw, 0) == pid_) status_ = StatusOf(raw);
  }
  return status_;
}

std::string DesktopSession::Errors() const {
  std::ifstream in(dir_ / "stderr.txt", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Captures the window as raw RGB, takes one sample for each screen pixel where ScreenToWindow puts
// it, and looks that colour up in the default palette.
std::vector<int> DesktopSession::Screenshot() {
  std::string geometry = CommandOutput("DISPLAY=" + display_.name() + " xdotool getwindowgeometry " + window_);
  int w = 0, h = 0;
  std::size_t at = geometry.find("Geometry: ");
  if (at != std::string::npos) std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &w, &h);
  std::string file = (dir_ / "window.rgb").string();
  std::system(("DISPLAY=" + display_.name() + " import -window " + window_ + " -depth 8 rgb:" + file).c_str());
  std::ifstream in(file, std::ios::binary);
  std::string rgb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Filled with -1 first, so a colour outside the palette stays -1 and a failed capture still
  // returns a vector of full size.
  std::vector<int> pixels(kScreenWidth * kScreenHeight, -1);
  // Three bytes per window pixel: a 640x400 window has to give 768000 bytes.
  if (w <= 0 || h <= 0 || rgb.size() != static_cast<std::size_t>(w) * h * 3) {
    ADD_FAILURE() << "no picture of the window (" << rgb.size() << " bytes for " << w << "x" << h << ")";
    return pixels;
  }
  Layout layout = MakeLayout(w, h);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      WindowPoint p = ScreenToWindow(layout, x, y);
      // Rows follow each other without padding: in a window 640 wide, point (10, 2) starts at byte
      // (2 * 640 + 10) * 3 = 3870.
      const char* c = rgb.data() + (static_cast<std::size_t>(p.y) * w + p.x) * 3;
      for (int i = 0; i < 256; ++i) {
        const Rgb& d = kDefaultPalette[static_cast<std::size_t>(i)];
        // char may be signed, so without the casts a component above 127 would compare as negative
        // and never match.
        if (d.r == static_cast<uint8_t>(c[0]) && d.g == static_cast<uint8_t>(c[1]) &&
            d.b == static_cast<uint8_t>(c[2])) {
          pixels[static_cast<std::size_t>(y * kScreenWidth + x)] = i;
          break;
        }
      }
    }
  }
  return pixels;
}

}  // namespace orvex::test
