#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "machine/devices.h"
#include "machine/devices_witness.h"
#include "machine/idle_poll.h"
#include "machine/view.h"

namespace orvex {

// The devices of a web page: the canvas with the screen, the pointer and
// the keyboard, Web Audio for the speaker, the page's clock and a text
// panel for the console. The page's script (page/*.js) queues the input; these
// devices take it from the queue at each call.
//
// Waiting costs nothing: a poll that would answer what the same poll
// answered before, a key wait and a delay hand control back to the browser
// until the next input or the deadline. Frames are drawn at the display's
// refresh, and only when the picture or the pointer changed.
//
// With a stepped clock (the page's test mode) time is virtual and runs as
// it runs in orvex-replay: a mouse read or a key poll costs 1 ms, a delay
// its length, and a key wait runs on to the next input. The page's test
// driver names the time of its next input; the program stops there until
// the input has been given, so a script reaches the page at the same
// moments of the program as it reaches orvex-replay.
class WebDevices final : public Devices {
 public:
  explicit WebDevices(bool stepped);

  void MouseCall(Machine& m, Registers& r) override;
  bool KeyPressed(Machine& m) override;
  uint8_t ReadKey(Machine& m) override;
  void Delay(Machine& m, uint32_t ms) override;
  void Sound(Machine& m, uint16_t hz) override;
  void NoSound(Machine& m) override;
  uint32_t TimeOfDay(Machine& m) override;
  void ConsoleWrite(Machine& m, std::string_view text) override;
  void ClearTextScreen(Machine& m) override;
  bool CloseRequested(Machine&) override { return false; }

  // Who is told of each wait that hands control to the browser (a recorder
  // around these devices); none by default.
  void Witness(DevicesWitness* witness) { witness_ = witness != nullptr ? witness : &nobody_; }

  // The flag that tells whether the sprite has unsaved changes; the page
  // asks before it is left while it is set.
  void WatchChanged(const bool* changed) { changed_ = changed; }
  // The name of the file the sprite on screen belongs to, empty for none;
  // the page marks it in its list.
  void WatchOpenFile(std::function<std::string()> openFile) { openFile_ = std::move(openFile); }

 private:
  // Takes the input so far, follows graphics mode and the changed flag,
  // and presents when a frame is due. Motion is taken only by a call that
  // reads the mouse or the keys (`reading`).
  void Service(Machine& m, bool reading = false);
  // True when an event moved the pointer or changed the buttons: the rest
  // waits for the next call, so that every position is read and a press
  // and its release never meet in one poll.
  bool Drain(Machine& m, bool reading);
  bool Pending(const Machine& m) const;
  void Present(Machine& m);
  // Live clock: hands control to the browser until the next input, or
  // until `ms` have passed when `ms` is not negative; with `fresh`, input
  // already queued does not count.
  void Sleep(Machine& m, double ms, bool fresh = false);

  // The keyboard is read only at the name prompt, and the mouse is not
  // called there: the page takes the keys from the first key read up to
  // the next mouse call, and leaves them to the browser otherwise.
  void WantKeys(bool on);

  // Stepped clock: stops at every input the driver has due at or before
  // `until` and takes it.
  void StepUntil(Machine& m, uint64_t until);
  // Stops until the driver goes on, and takes its next time.
  void StepWait(double now);

  bool stepped_;
  uint64_t now_ = 0;    // the stepped clock, in ms
  double target_ = 0;   // the time of the driver's next input
  bool queued_ = true;  // the page may have queued input since the last look
  bool graphics_ = false;
  bool keysWanted_ = false;
  std::optional<ShownPicture> shown_;
  double lastPresent_ = -1e9;
  ScreenImage image_{};
  const bool* changed_ = nullptr;
  bool changedShown_ = false;
  std::function<std::string()> openFile_;
  std::string openFileShown_;

  IdlePoll poll_;
  DevicesWitness nobody_;
  DevicesWitness* witness_ = &nobody_;
};

}  // namespace orvex
