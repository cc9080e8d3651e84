#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "backends/web/web_devices.h"
#include "machine/idle_poll.h"

namespace orvex {

// The web page's devices on the page's own clock. Waiting costs nothing: a
// poll that would answer what the same poll answered before, a key wait
// and a delay hand control back to the browser until the next input or the
// deadline. Frames are drawn at the display's refresh, and only when the
// picture or the pointer changed.
class LiveWebDevices final : public WebDevices {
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
  // Follows the program, takes the input so far and presents when a frame
  // is due. Motion is taken only by a call that reads the mouse or the
  // keys (`reading`).
  void Service(Machine& m, bool reading = false);
  void TakeInputNoticed(Machine& m, bool reading);
  // The picture or the pointer differs from the last frame's.
  bool Pending(const Machine& m) const;
  void Present(Machine& m);
  // Hands control to the browser until the next input, or until `ms` have
  // passed when `ms` is not negative; with `fresh`, input already queued
  // does not count.
  void Sleep(Machine& m, double ms, bool fresh = false);

  std::optional<ShownPicture> shown_;
  double lastPresent_ = -1e9;
  IdlePoll poll_;
};

}  // namespace orvex
