#pragma once
#include <cstdint>
#include <string_view>

#include "backends/replay/replay_devices.h"
#include "machine/devices.h"

namespace orvex::test {

// Hands every call to the replay devices `inner`, for a test to change a
// few of them. Polls that changed nothing are taken one by one, as a
// platform on real time takes them, unless `passQuiet`.
class ForwardingDevices : public Devices {
 public:
  ForwardingDevices(ReplayDevices& inner, bool passQuiet) : inner_(inner), passQuiet_(passQuiet) {}
  void MouseCall(Machine& m, Registers& r) override { inner_.MouseCall(m, r); }
  bool KeyPressed(Machine& m) override { return inner_.KeyPressed(m); }
  uint8_t ReadKey(Machine& m) override { return inner_.ReadKey(m); }
  void Delay(Machine& m, uint32_t ms) override { inner_.Delay(m, ms); }
  void Sound(Machine& m, uint16_t hz) override { inner_.Sound(m, hz); }
  void NoSound(Machine& m) override { inner_.NoSound(m); }
  uint32_t TimeOfDay(Machine& m) override { return inner_.TimeOfDay(m); }
  void ConsoleWrite(Machine& m, std::string_view text) override { inner_.ConsoleWrite(m, text); }
  void ClearTextScreen(Machine& m) override { inner_.ClearTextScreen(m); }
  bool CloseRequested(Machine& m) override { return inner_.CloseRequested(m); }
  void QuietPoll(Machine& m) override {
    if (passQuiet_) inner_.QuietPoll(m);
  }

 protected:
  ReplayDevices& inner_;

 private:
  bool passQuiet_;
};

}  // namespace orvex::test
