#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include <SDL_rect.h>

#include "backends/desktop/mapping_changes.h"
#include "backends/desktop/outside_end.h"
#include "backends/desktop/presenter.h"
#include "backends/desktop/scaler.h"
#include "backends/desktop/speaker.h"
#include "machine/devices.h"
#include "machine/devices_witness.h"
#include "machine/idle_poll.h"
#include "machine/view.h"

struct SDL_Window;
union SDL_Event;
struct SDL_KeyboardEvent;

namespace orvex {

// The devices of a desktop: a window with the screen, the pointer and the
// keyboard, the sound card, the clock and the terminal.
//
// The window exists while the program is in graphics mode; it opens at the
// first device call after graphics mode begins and closes at the first after
// it ends.
//
// Waiting costs nothing: a mouse read or a KeyPressed that would answer what
// the same poll answered before, with nothing drawn and no other device call
// in between, sleeps until the next input or window event and then answers
// with the state after it. The program sees the same answers it would have
// seen polling, only fewer of them.
//
// CloseRequested answers true once for each use of the window's close box,
// and once for a SIGINT or SIGTERM while the window is open. SIGHUP, a second
// such signal and the loss of the display end the program at once, with the
// status of the signal (that of SIGHUP for the display), after a changed
// sprite has been kept in a file (Machine::unsavedCopy). The requests
// arrive as events (OutsideEnd), so a wait needs no timeout to see them.
class DesktopDevices final : public Devices {
 public:
  DesktopDevices();
  ~DesktopDevices() override;
  DesktopDevices(const DesktopDevices&) = delete;
  DesktopDevices& operator=(const DesktopDevices&) = delete;

  void MouseCall(Machine& m, Registers& r) override;
  bool KeyPressed(Machine& m) override;
  uint8_t ReadKey(Machine& m) override;
  void Delay(Machine& m, uint32_t ms) override;
  void Sound(Machine& m, uint16_t hz) override;
  void NoSound(Machine& m) override;
  uint32_t TimeOfDay(Machine& m) override;
  void ConsoleWrite(Machine& m, std::string_view text) override;
  void ClearTextScreen(Machine& m) override;
  bool CloseRequested(Machine& m) override;

  // Who is told of the signals, the loss of the display, an end at once
  // and each idle wait (a recorder around these devices); none by default.
  void Witness(DevicesWitness* witness) { witness_ = witness != nullptr ? witness : &nobody_; }

 private:
  using Clock = std::chrono::steady_clock;

  // Opens or closes the window as graphics mode goes, handles the input so
  // far and presents when a frame is due.
  void Service(Machine& m);
  void OpenWindow();
  void CloseWindow();
  [[noreturn]] void FailWindow();
  // Takes what the signals asked for since the last look.
  void LookOutside(Machine& m);
  // Keeps a changed sprite (Machine::unsavedCopy) and ends the process.
  [[noreturn]] void EndAtOnce(Machine& m, int status);
  // Leaves the watch a copy of what would be lost, for a program that
  // stops answering.
  void LeaveCopy(Machine& m);

  void Drain(Machine& m);
  // True when the event changed the buttons.
  bool Handle(Machine& m, const SDL_Event& e);
  void PointerAt(Machine& m, int windowX, int windowY);
  void Key(Machine& m, const SDL_KeyboardEvent& key);
  void Text(Machine& m, const char* utf8);
  void ReleaseLostButtons(Machine& m);
  void ShowSystemCursor(bool show);
  void WarpToPointer(Machine& m);
  void ToggleFullScreen();

  bool Pending(const Machine& m) const;
  void Present(Machine& m);
  void PresentIfDue(Machine& m);
  bool FrameDue(Clock::time_point now) const;
  // Waits for an event until the time; false when none came.
  bool WaitForEventUntil(Clock::time_point until, SDL_Event& e);
  // Maps the window with the program's first picture.
  void ShowWindow(Machine& m);
  // Sleeps until an input or window event and handles it, presenting what
  // is pending first; returns at once where no window can bring input.
  void WaitForInput(Machine& m);

  bool videoUp_ = false;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<WindowPresenter> presenter_;
  ScreenImage image_{};
  std::optional<ShownPicture> shown_;  // empty: the window needs a present
  Clock::time_point lastPresent_{};
  Clock::duration frame_ = std::chrono::microseconds(16'667);

  bool windowShown_ = false;
  bool warpOnShow_ = false;  // the program put the pointer before the window appeared
  // Where the window was before it covered the display on its own, there
  // being no window manager to make it full screen.
  std::optional<SDL_Rect> windowedAt_;
  bool cursorShown_ = true;
  std::optional<WindowPoint> warpEcho_;  // where the last warp put the OS pointer
  bool suppressText_ = false;
  bool closeRequested_ = false;
  bool quitFollowsClose_ = false;
  uint32_t wakeEvent_ = 0;  // pushed by the watch of the signals
  std::optional<uint64_t> copiedGeneration_;

  IdlePoll poll_;

  Speaker speaker_;
  MappingChanges mappingChanges_;
  OutsideEnd outsideEnd_;
  DevicesWitness nobody_;
  DevicesWitness* witness_ = &nobody_;
};

}  // namespace orvex
