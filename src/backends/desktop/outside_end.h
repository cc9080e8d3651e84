#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "machine/outside_request.h"

namespace orvex {

// The signals that ask to end while the window is open: SIGINT and SIGTERM
// ask as the close box does, SIGHUP or a second one asks to end at once, and
// a program that has not taken that request within kAnswerWithin is ended by
// the watch, with the copy it last left. With no window open the signals act
// as they always do; one ignored when the program started stays ignored.
class OutsideEnd {
 public:
  static constexpr std::chrono::milliseconds kAnswerWithin{3000};
  // Told, from the watch's thread, that it ends the process with `status`
  // after `signals` the program never took; returns the status to end with.
  using UnansweredEnd = std::function<int(std::span<const int> signals, int status)>;

  OutsideEnd();   // installs the handlers and starts the watch
  ~OutsideEnd();  // stops it and puts the earlier handlers back
  OutsideEnd(const OutsideEnd&) = delete;
  OutsideEnd& operator=(const OutsideEnd&) = delete;

  // The window is open: `wake` is called, from the watch's thread, for each
  // request; it must be safe to call from any thread. `ended` is called
  // from it before it ends a program that does not answer, once the copy is
  // kept.
  void Arm(std::function<void()> wake, UnansweredEnd ended);
  void Disarm();
  // The signal that asked to close, once for each such request; else 0.
  int PopCloseSignal();
  // The signal that asks to end at once, or 0.
  int EndSignal() const;

  // The program's thread is about to keep what ending at once loses; false
  // when the watch already does, and ends the process.
  bool BeginKeeping();
  // What the watch keeps for a program that no longer answers; it writes
  // its copy and returns a line for the user. Replaces the one before.
  void SetCopyForUnanswered(std::function<std::string()> keep);
  // Ends the watch; no `wake` is called after it.
  void Stop();

 private:
  enum Phase : int { kRunning, kAsked, kProgramKeeps, kWatchKeeps };
  void Watch();
  void HandleSignal(int signal);
  [[noreturn]] void EndUnanswered();

  int readEnd_ = -1, writeEnd_ = -1;
  std::atomic<int> closeSignal_{0};
  std::atomic<int> endSignal_{0};
  std::atomic<int> phase_{kRunning};
  EndSignals signals_;  // taken while armed; the watch's own
  std::chrono::steady_clock::time_point deadline_{};
  std::mutex mutex_;  // guards wake_, ended_ and copy_
  std::function<void()> wake_;
  UnansweredEnd ended_;
  std::function<std::string()> copy_;
  std::thread watch_;
};

// Calls `lost` when the connection to the X display breaks, from inside the
// X library, which ends the process if `lost` returns. A later call
// replaces the function; an empty one gives the library's own handling back.
// Only the calling thread acts on a loss; another thread that meets it
// (the watch's, waking the window) leaves it to that one.
void WatchDisplay(std::function<void()> lost);

}  // namespace orvex
