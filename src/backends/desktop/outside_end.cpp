#include "backends/desktop/outside_end.h"

#include "machine/outside_request.h"
#include "system/fd_io.h"

// After our headers: its macros (None) would break them.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace orvex {
namespace {

// A signal handler reaches no object: these are the one copy of what it
// needs, and only lock-free atomics are touched from inside it.
std::atomic<bool> gArmed{false};
std::atomic<int> gToWatch{-1};  // the write end of the watch's pipe
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP};
constexpr unsigned char kStopWatch = 0;
struct sigaction gEarlier[3];
bool gWatched[3];

// Ends the process as the signal does by default.
void EndAsTheSignalDoes(int signal) {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(signal, &plain, nullptr);
  raise(signal);
}

void OnSignal(int signal) {
  int savedErrno = errno;
  unsigned char b = static_cast<unsigned char>(signal);
  if (!gArmed.load() || write(gToWatch.load(), &b, 1) != 1) EndAsTheSignalDoes(signal);
  errno = savedErrno;
}

void WriteErrorLine(const std::string& line) {
  std::string text = "orvex: " + line + "\n";
  // Straight to the descriptor: the program's thread may hold stderr's lock.
  WriteAll(STDERR_FILENO, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

struct DisplayWatch {
  std::function<void()> lost;
  std::thread::id thread;
};

DisplayWatch& TheDisplayWatch() {
  static DisplayWatch watch;
  return watch;
}

int OnDisplayError(::Display*) {
  if (std::this_thread::get_id() != TheDisplayWatch().thread) {
    // The program's thread meets the loss too and keeps what it would lose.
    for (;;) pause();
  }
  if (TheDisplayWatch().lost) TheDisplayWatch().lost();
  return 0;
}

}  // namespace

OutsideEnd::OutsideEnd() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) == 0) {
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    // A handler never waits on the pipe.
    fcntl(writeEnd_, F_SETFL, fcntl(writeEnd_, F_GETFL) | O_NONBLOCK);
  }
  gArmed = false;
  gToWatch = writeEnd_;
  if (readEnd_ >= 0) watch_ = std::thread([this] { Watch(); });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int s : kCaught) sigaddset(&action.sa_mask, s);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) {
    sigaction(kCaught[i], nullptr, &gEarlier[i]);
    gWatched[i] = gEarlier[i].sa_handler != SIG_IGN;
    if (gWatched[i]) sigaction(kCaught[i], &action, nullptr);
  }
}

OutsideEnd::~OutsideEnd() {
  gArmed = false;
  for (int i = 0; i < 3; ++i)
    if (gWatched[i]) sigaction(kCaught[i], &gEarlier[i], nullptr);
  Stop();
  gToWatch = -1;
  if (readEnd_ >= 0) close(readEnd_);
  if (writeEnd_ >= 0) close(writeEnd_);
}

void OutsideEnd::Arm(std::function<void()> wake, UnansweredEnd ended) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wake_ = std::move(wake);
    ended_ = std::move(ended);
  }
  gArmed = true;
}

void OutsideEnd::Disarm() {
  gArmed = false;
  std::lock_guard<std::mutex> lock(mutex_);
  wake_ = nullptr;
  ended_ = nullptr;
  copy_ = nullptr;
}

int OutsideEnd::PopCloseSignal() { return closeSignal_.exchange(0); }

int OutsideEnd::EndSignal() const { return endSignal_.load(); }

bool OutsideEnd::BeginKeeping() {
  int phase = phase_.load();
  while (phase == kRunning || phase == kAsked) {
    if (phase_.compare_exchange_weak(phase, kProgramKeeps)) return true;
  }
  return false;
}

void OutsideEnd::SetCopyForUnanswered(std::function<std::string()> keep) {
  std::lock_guard<std::mutex> lock(mutex_);
  copy_ = std::move(keep);
}

void OutsideEnd::Stop() {
  if (!watch_.joinable()) return;
  // The pipe does not block: a full one is emptied by the watch meanwhile.
  while (write(writeEnd_, &kStopWatch, 1) < 0 && (errno == EINTR || errno == EAGAIN)) {
  }
  watch_.join();
}

void OutsideEnd::Watch() {
  for (;;) {
    int timeout = -1;
    if (phase_.load() == kAsked) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
      timeout = static_cast<int>(std::max<decltype(left.count())>(left.count(), 0));
    }
    pollfd p{readEnd_, POLLIN, 0};
    int n = poll(&p, 1, timeout);
    if (n < 0) continue;  // interrupted by a handler
    if (n == 0) {
      int asked = kAsked;
      if (phase_.compare_exchange_strong(asked, kWatchKeeps)) EndUnanswered();
      continue;
    }
    unsigned char b = 0;
    if (read(readEnd_, &b, 1) != 1) continue;
    if (b == kStopWatch) return;
    HandleSignal(b);
  }
}

void OutsideEnd::HandleSignal(int signal) {
  // The window closed since the handler looked.
  if (!gArmed.load()) EndAsTheSignalDoes(signal);
  // Ending at once already: what is kept must reach the disk first.
  if (phase_.load() != kRunning) return;
  if (signals_.Receive(signal, true) == OutsideAction::EndKeeping) {
    deadline_ = std::chrono::steady_clock::now() + kAnswerWithin;
    endSignal_ = signal;
    phase_ = kAsked;
  } else {
    closeSignal_ = signal;
  }
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wake = wake_;
  }
  if (wake) wake();
}

void OutsideEnd::EndUnanswered() {
  WriteErrorLine("the program does not answer; ended from outside");
  std::function<std::string()> copy;
  UnansweredEnd ended;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    copy = copy_;
    ended = ended_;
  }
  if (copy) {
    std::string line = copy();
    if (!line.empty()) WriteErrorLine(line + " (as it was when the program last waited)");
  }
  // What the program never took: a close it was asked for, then the end.
  int untaken[2], count = 0;
  if (int asked = closeSignal_.exchange(0); asked != 0) untaken[count++] = asked;
  untaken[count++] = endSignal_.load();
  int status = StatusOfSignal(endSignal_.load());
  if (ended) status = ended(std::span(untaken, static_cast<std::size_t>(count)), status);
  _exit(status);
}

void WatchDisplay(std::function<void()> lost) {
  bool watch = static_cast<bool>(lost);
  TheDisplayWatch().lost = std::move(lost);
  TheDisplayWatch().thread = std::this_thread::get_id();
  XSetIOErrorHandler(watch ? OnDisplayError : nullptr);
}

}  // namespace orvex
