#include "backends/web/stepped_web_devices.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "machine/machine.h"

// The driver's side, page/stepped_clock.js.
// clang-format off
EM_JS(double, orvex_step_target, (), { return orvexPage.step.target; });
EM_ASYNC_JS(void, orvex_step_wait, (double now), { await orvexPage.stepWait(now); });
// clang-format on

namespace orvex {

void SteppedWebDevices::StepWait(Machine& m, double now) {
  TellPageOfWork(m);
  witness().Idle();
  orvex_step_wait(now);
  InputMayHaveCome();
  target_ = orvex_step_target();
}

void SteppedWebDevices::StepUntil(Machine& m, uint64_t until) {
  for (;;) {
    TakeInput(m, InputTake::kAll);
    if (target_ > static_cast<double>(until)) return;
    // Before the first stop the driver may have named its time already.
    target_ = orvex_step_target();
    if (target_ > static_cast<double>(until)) return;
    StepWait(m, static_cast<double>(until));
  }
}

void SteppedWebDevices::MouseCall(Machine& m, Registers& r) {
  WantKeys(false);
  FollowProgram(m);
  StepUntil(m, now_);
  MouseInterrupt(m.mouse, r);
  if (r.ax == 3) ++now_;
}

bool SteppedWebDevices::KeyPressed(Machine& m) {
  WantKeys(true);
  FollowProgram(m);
  StepUntil(m, now_);
  ++now_;
  return !m.keys.buffer.empty();
}

uint8_t SteppedWebDevices::ReadKey(Machine& m) {
  WantKeys(true);
  FollowProgram(m);
  StepUntil(m, now_);
  // Nothing waiting: time runs on to the driver's next input.
  while (m.keys.buffer.empty() && !m.keys.breakPending) {
    if (std::isfinite(target_)) now_ = std::max(now_, static_cast<uint64_t>(target_));
    StepWait(m, static_cast<double>(now_));
    TakeInput(m, InputTake::kAll);
  }
  return KeyboardPop(m.keys);
}

void SteppedWebDevices::Delay(Machine& m, uint32_t ms) {
  FollowProgram(m);
  StepUntil(m, now_ + ms);
  now_ += ms;
}

void SteppedWebDevices::Sound(Machine& m, uint16_t hz) {
  FollowProgram(m);
  StepUntil(m, now_);
  PlayTone(hz);
}

void SteppedWebDevices::NoSound(Machine& m) {
  FollowProgram(m);
  PlayTone(0);
}

uint32_t SteppedWebDevices::TimeOfDay(Machine& m) {
  FollowProgram(m);
  StepUntil(m, now_);
  return static_cast<uint32_t>(now_ % 86'400'000u);
}

void SteppedWebDevices::ConsoleWrite(Machine&, std::string_view text) { WriteConsole(text); }

void SteppedWebDevices::ClearTextScreen(Machine& m) {
  FollowProgram(m);
  ClearConsole();
}

}  // namespace orvex
