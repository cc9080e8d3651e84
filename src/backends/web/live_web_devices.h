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
  // Brings the page and the machine up to date at a device call: the
  // screen mode, the input so far, and a frame where one is due. Motion is
  // fed only to a call that reads the mouse or the keys (`reading`).
  void CatchUp(Machine& m, bool reading = false);
  // Feeds the queued input, counting a change for the idle poll.
  void FeedInput(Machine& m, bool reading);
  // The picture or the pointer differs from the last frame's.
  bool PictureChanged(const Machine& m) const;
  void PresentFrame(Machine& m);
  // Hands control to the browser until the next input, or until `ms` have
  // passed when `ms` is not negative; with `fresh`, input already queued
  // does not count.
  void WaitForInput(Machine& m, double ms, bool fresh = false);

  std::optional<ShownPicture> shown_;
  double lastPresent_ = -1e9;
  IdlePoll poll_;
};

}  // namespace orvex
