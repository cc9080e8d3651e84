#pragma once
#include <csignal>
#include <cstdint>
#include <cstdio>

namespace orvex {

struct Machine;

// What a request from outside the program does to it: an end signal or
// the loss of the display. The desktop acts on them as they come, and a
// replay acts on them where a recording of that session has them.
enum class OutsideAction : uint8_t {
  None,        // the program does not notice
  AskToClose,  // as the window's close box does
  EndKeeping,  // ends at once once a changed sprite is kept
  End,         // ends at once, as any process the signal reaches
};

// An end signal (SIGINT, SIGTERM or SIGHUP), `earlier` of them having come
// before it while the window was open. While the program is in graphics
// mode the first SIGINT or SIGTERM asks to close; SIGHUP, or any signal
// after the first, ends it keeping the sprite. Without a window there is
// nothing to ask. Plain enough for a signal handler.
constexpr OutsideAction ActOnSignal(int signal, int earlier, bool graphicsMode) {
  if (!graphicsMode) return OutsideAction::End;
  if (signal == SIGHUP || earlier > 0) return OutsideAction::EndKeeping;
  return OutsideAction::AskToClose;
}

// The end signals a program has received, and what each new one does to it:
// one count for the window, its recording and its replay alike.
class EndSignals {
 public:
  // What `signal` does now; counted when a window was open to take it.
  constexpr OutsideAction Receive(int signal, bool graphicsMode) {
    OutsideAction action = ActOnSignal(signal, received_, graphicsMode);
    if (graphicsMode) ++received_;
    return action;
  }

 private:
  int received_ = 0;
};

// The display is gone: only a program with a window notices.
constexpr OutsideAction ActOnDisplayLoss(bool graphicsMode) {
  return graphicsMode ? OutsideAction::EndKeeping : OutsideAction::None;
}

// The status of a program a signal ended, as a shell shows it; the loss of
// the display ends it as SIGHUP would.
constexpr int StatusOfSignal(int signal) { return 128 + signal; }
constexpr int kDisplayGoneStatus = StatusOfSignal(SIGHUP);
constexpr const char* kDisplayGoneMessage = "orvex: the display is gone\n";

// Keeps what ending at once would lose (Machine::unsavedCopy) and says on
// `errors` where it went.
void KeepUnsavedBeforeEnd(Machine& m, std::FILE* errors);

}  // namespace orvex
