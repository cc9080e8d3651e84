/*
 * Keeps time by counting: `nowMs_` moves only in mouse reads, key polls, key waits and delays.
 * FeedDriverInputUntil alternates between draining the page's queue and stopping for the driver,
 * until the next input lies beyond the given time; StopForDriver renews that time after each stop,
 * which lets the loop end.
 */
#include "backends/web/stepped_web_devices.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "machine/machine.h"

// The driver's side, page/stepped_clock.js.
// clang-format off
EM_JS(double, orvex_driver_next_input, (), { return orvexPage.step.nextInputAt; });
EM_ASYNC_JS(void, orvex_stop_for_driver, (double now), { await orvexPage.stopForDriver(now); });
// clang-format on

namespace orvex {

void SteppedWebDevices::StopForDriver(Machine& m, double now) {
  TellPageWhatIsUnsaved(m);
  TellPageWhereThePointerIs(m);
  witness().Idle();
  orvex_stop_for_driver(now);
  InputMayHaveCome();
  driverNextInputMs_ = orvex_driver_next_input();
}

void SteppedWebDevices::FeedDriverInputUntil(Machine& m, uint64_t until) {
  for (;;) {
    FeedQueuedInput(m, FeedLimit::kNone);
    // Input due exactly at `until` still counts: with `until` 50, a next input at 50 stops the
    // program and one at 51 does not.
    if (driverNextInputMs_ > static_cast<double>(until)) return;
    // Before the first stop the driver may have named its time already.
    driverNextInputMs_ = orvex_driver_next_input();
    if (driverNextInputMs_ > static_cast<double>(until)) return;
    StopForDriver(m, static_cast<double>(until));
  }
}

void SteppedWebDevices::MouseCall(Machine& m, Registers& r) {
  WantKeys(false);
  FollowScreenMode(m);
  FeedDriverInputUntil(m, nowMs_);
  MouseInterrupt(m.mouse, r);
  // Moved after the answer, so this read sees input due up to now and the next read sees 1 ms
  // more.
  if (r.ax == 3) ++nowMs_;
}

bool SteppedWebDevices::KeyPressed(Machine& m) {
  WantKeys(true);
  FollowScreenMode(m);
  FeedDriverInputUntil(m, nowMs_);
  ++nowMs_;
  return !m.keys.buffer.empty();
}

uint8_t SteppedWebDevices::ReadKey(Machine& m) {
  WantKeys(true);
  FollowScreenMode(m);
  FeedDriverInputUntil(m, nowMs_);
  // Nothing waiting: time runs on to the driver's next input.
  while (m.keys.buffer.empty() && !m.keys.breakPending) {
    // An infinite time cannot be converted to an integer, so the clock then stands still. The
    // maximum keeps it from running back: at 100, a next input at 250 gives 250, one at 80 leaves
    // 100.
    if (std::isfinite(driverNextInputMs_)) nowMs_ = std::max(nowMs_, static_cast<uint64_t>(driverNextInputMs_));
    StopForDriver(m, static_cast<double>(nowMs_));
    FeedQueuedInput(m, FeedLimit::kNone);
  }
  return KeyboardPop(m.keys);
}

void SteppedWebDevices::Delay(Machine& m, uint32_t ms) {
  FollowScreenMode(m);
  // Input due during the delay is fed before the clock moves: from 100, a delay of 50 feeds what
  // is due up to 150.
  FeedDriverInputUntil(m, nowMs_ + ms);
  nowMs_ += ms;
}

void SteppedWebDevices::Sound(Machine& m, uint16_t hz) {
  FollowScreenMode(m);
  FeedDriverInputUntil(m, nowMs_);
  PlayTone(hz);
}

void SteppedWebDevices::NoSound(Machine& m) {
  FollowScreenMode(m);
  PlayTone(0);
}

uint32_t SteppedWebDevices::TimeOfDay(Machine& m) {
  FollowScreenMode(m);
  FeedDriverInputUntil(m, nowMs_);
  // Wraps at a day's length: 86,400,005 gives 5.
  return static_cast<uint32_t>(nowMs_ % 86'400'000u);
}

void SteppedWebDevices::ConsoleWrite(Machine&, std::string_view text) { WriteConsole(text); }

void SteppedWebDevices::ClearTextScreen(Machine& m) {
  FollowScreenMode(m);
  ClearConsole();
}

}  // namespace orvex
