/*
 * Answers the program's device calls in real time, suspending the program in WaitForInput when a
 * poll repeats or a key or a deadline is awaited. Except for ConsoleWrite, each device call runs
 * CatchUp before its own work. `poll_` hears of reads and changes from all of them, and decides
 * whether a mouse or key poll waits first.
 */
#include "backends/web/live_web_devices.h"

#include <emscripten.h>

#include "machine/machine.h"

// clang-format off
EM_ASYNC_JS(void, orvex_wait_for_input, (double ms, int fresh), { await orvexPage.waitForInput(ms, !!fresh); });
// clang-format on

namespace orvex {

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

}  // namespace

void LiveWebDevices::FeedInput(Machine& m, bool reading) {
  if (FeedQueuedInput(m, reading ? FeedLimit::kChange : FeedLimit::kChangeOrMotion)) poll_.Changed();
}

void LiveWebDevices::CatchUp(Machine& m, bool reading) {
  if (FollowScreenMode(m)) {
    // With no last frame to compare, a switch to graphics mode draws its picture even if it equals
    // the one shown before.
    shown_.reset();
    poll_.Changed();
  }
  FeedInput(m, reading);
  // A change sooner than about 16.7 ms after the last frame is not lost: `shown_` still differs,
  // so a later call or wait draws it.
  if (PictureChanged(m) && emscripten_get_now() - lastPresent_ >= kFrameMs) PresentFrame(m);
}

bool LiveWebDevices::PictureChanged(const Machine& m) const {
  return graphicsMode() && (!shown_ || *shown_ != ShownPicture::Of(m));
}

void LiveWebDevices::PresentFrame(Machine& m) {
  ShowPicture(m, false);
  shown_ = ShownPicture::Of(m);
  lastPresent_ = emscripten_get_now();
}

void LiveWebDevices::WaitForInput(Machine& m, double ms, bool fresh) {
  // The picture as it stands goes to the next frame before the wait.
  if (PictureChanged(m)) PresentFrame(m);
  TellPageWhatIsUnsaved(m);
  TellPageWhereThePointerIs(m);
  witness().Idle();
  orvex_wait_for_input(ms, fresh ? 1 : 0);
  InputMayHaveCome();
}

void LiveWebDevices::MouseCall(Machine& m, Registers& r) {
  WantKeys(false);
  bool read = r.ax == 3;
  CatchUp(m, read);
  if (!read) {
    poll_.Changed();
    MouseInterrupt(m.mouse, r);
    return;
  }
  // The read is tried on a copy, so `r` keeps the program's request and can be answered afresh
  // with what the wait brought in.
  Registers answer = r;
  MouseInterrupt(m.mouse, answer);
  if (poll_.ReadRepeats(m, answer)) {
    WaitForInput(m, -1);
    FeedInput(m, true);
  }
  MouseInterrupt(m.mouse, r);
  poll_.Read(m, r);
}

bool LiveWebDevices::KeyPressed(Machine& m) {
  WantKeys(true);
  CatchUp(m, true);
  if (poll_.KeyPollRepeats(m)) {
    WaitForInput(m, -1);
    FeedInput(m, true);
  }
  bool waiting = !m.keys.buffer.empty();
  poll_.KeyPolled(m, waiting);
  return waiting;
}

uint8_t LiveWebDevices::ReadKey(Machine& m) {
  WantKeys(true);
  CatchUp(m, true);
  poll_.Changed();
  // A wait may end on input that adds no key, such as a motion, hence the loop; a pending break
  // ends it too.
  while (m.keys.buffer.empty() && !m.keys.breakPending) {
    WaitForInput(m, -1);
    FeedInput(m, true);
  }
  return KeyboardPop(m.keys);
}

void LiveWebDevices::Delay(Machine& m, uint32_t ms) {
  CatchUp(m);
  poll_.Changed();
  // Fixed once, so early wake-ups do not lengthen the delay: 30 ms into a 100 ms delay, the next
  // wait asks for 70.
  double deadline = emscripten_get_now() + ms;
  for (;;) {
    double now = emscripten_get_now();
    if (now >= deadline) break;
    // Only new input ends the wait early: a motion left for the next read
    // does not.
    WaitForInput(m, deadline - now, true);
    CatchUp(m);
  }
  poll_.Changed();
}

void LiveWebDevices::Sound(Machine& m, uint16_t hz) {
  CatchUp(m);
  poll_.Changed();
  PlayTone(hz);
}

void LiveWebDevices::NoSound(Machine& m) {
  CatchUp(m);
  poll_.Changed();
  PlayTone(0);
}

uint32_t LiveWebDevices::TimeOfDay(Machine& m) {
  CatchUp(m);
  poll_.Changed();
  // Milliseconds since local midnight: 01:02:03.004 gives 3,723,004.
  double ms = EM_ASM_DOUBLE({
    const d = new Date();
    return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
  });
  return static_cast<uint32_t>(ms);
}

void LiveWebDevices::ConsoleWrite(Machine&, std::string_view text) {
  poll_.Changed();
  WriteConsole(text);
}

void LiveWebDevices::ClearTextScreen(Machine& m) {
  CatchUp(m);
  poll_.Changed();
  ClearConsole();
}

}  // namespace orvex
