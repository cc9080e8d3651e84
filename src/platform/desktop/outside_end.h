#pragma once
#include <functional>

namespace orvex {

// The requests to end that come from outside the window, while it is open.
// SIGINT and SIGTERM ask as the window's close box does; a second such
// signal, or SIGHUP, asks to end at once; one more after that ends the
// process from the signal handler, for a program that no longer answers.
// While no window is open the signals act as they always do.
//
// The handlers only count and store flags; the program's own thread takes
// them at its next device call.
class OutsideEnd {
 public:
  OutsideEnd();  // installs the handlers
  ~OutsideEnd();  // puts the earlier ones back
  OutsideEnd(const OutsideEnd&) = delete;
  OutsideEnd& operator=(const OutsideEnd&) = delete;

  // The window is open: the program can ask before it ends.
  void Arm(bool windowOpen);
  // True once for each close that a signal asked for.
  bool TakeClose();
  // The signal that asks to end at once, or 0.
  int EndSignal() const;

  // The status of a program ended by `signal`, as a shell shows it.
  static int StatusOf(int signal) { return 128 + signal; }
};

// Calls `lost` when the connection to the X display breaks, from inside the
// X library, which ends the process if `lost` returns. A later call
// replaces the function; an empty one gives the library's own handling back.
void WatchDisplay(std::function<void()> lost);

}  // namespace orvex
