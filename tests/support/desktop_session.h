#pragma once
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/view.h"

namespace orvex::test {

// True when an X server of our own and a pointer for it can be had (Xvfb
// and xdotool are installed).
bool DesktopSessionsPossible();

// An X server for one test: Xvfb on a display it chooses itself.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool ok() const { return pid_ > 0; }
  const std::string& name() const { return name_; }
  // Ends the server, as when a display goes away under its programs.
  void Kill();
  // Stops the server and lets it go on: a display that hangs.
  void Freeze();
  void Thaw();

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// How the program is started beyond its arguments.
struct SessionLimits {
  // With a limit the program cannot make any file longer than that many
  // bytes: a write beyond it fails, as on a full disk.
  std::size_t fileSize = 0;
  // Standard error is a pipe whose reader is gone (Errors() is then empty).
  bool errorsToAClosedPipe = false;
  // The program runs as the session of a pseudo-terminal of its own, on its
  // standard input and output (standard error stays a file).
  bool onTerminal = false;
};

// The desktop program running on a display, in a directory of its own, with
// a pointer and a keyboard that act in its window. Positions are the
// program's 1-based screen pixels.
class DesktopSession {
 public:
  DesktopSession(const VirtualDisplay& display, const std::filesystem::path& dir, const std::vector<std::string>& args,
                 SessionLimits limits = {});
  ~DesktopSession();  // kills a program still running
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // Waits for the window; false when the program ended first.
  bool WaitForWindow();
  void Move(int x, int y);
  // Moves, presses and releases the left button (or `button` of xdotool),
  // then gives the program `settleMs` to act on it.
  void Click(int x, int y, int settleMs = 600, int button = 1);
  void Type(const std::string& text);
  void Key(const std::string& xdotoolKey);
  void Settle(int ms);
  void Signal(int signal);
  // Closes the terminal, as closing its window does: the kernel hangs it up.
  void CloseTerminal();
  bool Running();
  // The exit status; 128 + the signal for a program a signal ended.
  int Wait();
  std::string Errors() const;
  // The window's picture as screen pixels: each pixel's colour, sampled at
  // its centre, as its index in the default palette (-1 for none).
  std::vector<int> Screenshot();
  // Any other xdotool command, such as "mousedown 1".
  bool Xdotool(const std::string& args);

 private:
  const VirtualDisplay& display_;
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int terminal_ = -1;  // the pseudo-terminal's master side
  int status_ = -1;
  std::string window_;
};

}  // namespace orvex::test
