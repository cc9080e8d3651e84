/*
 * Turns SIGINT, SIGTERM and SIGHUP into flags the program polls, and passes a broken X connection
 * to a callback. While armed, OnSignal steps from a pending close to an end signal to immediate
 * exit as signals arrive. The earlier handlers sit in gEarlier from construction to destruction,
 * so two OutsideEnd objects must not overlap.
 */
#include "platform/desktop/outside_end.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

namespace orvex {
namespace {

// A signal handler reaches no object: these are the one copy of the flags,
// and only lock-free atomics are touched from inside it.
std::atomic<bool> gArmed{false};
std::atomic<int> gSignals{0};
std::atomic<bool> gClosePending{false};
std::atomic<int> gEndSignal{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gEarlier[3];

void OnSignal(int signal) {
  int savedErrno = errno;
  if (!gArmed.load()) {
    // Nothing to lose: the default action, once this handler returns.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal, &plain, nullptr);
    // The signal is blocked while its own handler runs, so this one waits and meets the default
    // action on return.
    raise(signal);
  } else if (gEndSignal.load() != 0) {
    _exit(OutsideEnd::StatusOf(signal));
  } else if (signal == SIGHUP || gSignals.load() > 0) {
    // After SIGINT has raised gSignals to 1, a SIGTERM lands here, and a third signal exits.
    gEndSignal.store(signal);
  } else {
    gClosePending.store(true);
  }
  gSignals.fetch_add(1);
  errno = savedErrno;
}

std::function<void()>& DisplayLost() {
  static std::function<void()> lost;
  return lost;
}

int OnDisplayError(Display*) {
  if (DisplayLost()) DisplayLost()();
  return 0;
}

}  // namespace

OutsideEnd::OutsideEnd() {
  gArmed = false;
  gSignals = 0;
  gClosePending = false;
  gEndSignal = 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // Blocking all three keeps one handler's checks and stores from being interrupted by another on
  // the same thread.
  for (int s : kCaught) sigaddset(&action.sa_mask, s);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) sigaction(kCaught[i], &action, &gEarlier[i]);
}

OutsideEnd::~OutsideEnd() {
  gArmed = false;
  for (int i = 0; i < 3; ++i) sigaction(kCaught[i], &gEarlier[i], nullptr);
}

void OutsideEnd::Arm(bool windowOpen) { gArmed = windowOpen; }

bool OutsideEnd::TakeClose() { return gClosePending.exchange(false); }

int OutsideEnd::EndSignal() const { return gEndSignal.load(); }

void WatchDisplay(std::function<void()> lost) {
  // Tested before the move, which leaves `lost` unspecified.
  bool watch = static_cast<bool>(lost);
  DisplayLost() = std::move(lost);
  XSetIOErrorHandler(watch ? OnDisplayError : nullptr);
}

}  // namespace orvex
