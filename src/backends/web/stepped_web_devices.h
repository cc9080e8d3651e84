#pragma once
#include <cstdint>
#include <string_view>

#include "backends/web/web_devices.h"

namespace orvex {

// The web page's devices on the test driver's virtual clock (the page's
// test mode), which runs as orvex-replay's: a mouse read or a key poll
// costs 1 ms, a delay its length, and a key wait runs on to the next input.
// The driver names the time of its next input; the program stops there
// until the input has been given, so a script reaches the page at the same
// moments of the program as it reaches orvex-replay.
class SteppedWebDevices final : public WebDevices {
 public:
  void MouseCall(Machine& m, Registers& r) override;
  bool KeyPressed(Machine& m) override;
  uint8_t ReadKey(Machine& m) override;
  void Delay(Machine& m, uint32_t ms) override;
  void Sound(Machine& m, uint16_t hz) override;
  void NoSound(Machine& m) override;
  uint32_t TimeOfDay(Machine& m) override;
  void ConsoleWrite(Machine& m, std::string_view text) override;
  void ClearTextScreen(Machine& m) override;

 private:
  // Stops at every input the driver has due at or before `until` and
  // feeds it to the machine.
  void FeedDriverInputUntil(Machine& m, uint64_t until);
  // Stops until the driver goes on, and reads the time of its next input.
  void StopForDriver(Machine& m, double now);

  uint64_t nowMs_ = 0;            // the clock
  double driverNextInputMs_ = 0;  // the time of the driver's next input
};

}  // namespace orvex
