#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "backends/desktop/event_translation.h"
#include "backends/desktop/frame_pacing.h"
#include "backends/desktop/full_screen.h"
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

namespace orvex {

// The devices of a desktop: a window, open while the program is in graphics
// mode, with the screen, the pointer and the keyboard; the sound card, the
// clock and the terminal. A poll that would repeat its last answer (IdlePoll)
// sleeps until the next input or window event, and then answers.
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
  // True once for each use of the close box and for each SIGINT or SIGTERM.
  // SIGHUP, a second such signal and the loss of the display end the
  // process with the signal's status (SIGHUP's for the display), once a
  // changed sprite is kept in a file (Machine::unsavedCopy).
  bool CloseRequested(Machine& m) override;

  // Who is told of the signals, the loss of the display, an end at once
  // (also the one the watch of the signals makes for a program that does
  // not answer) and each idle wait (a recorder around these devices); none
  // by default. Set before the window opens.
  void Witness(DevicesWitness* witness) { witness_ = witness != nullptr ? witness : &nobody_; }

 private:
  using Clock = FramePacing::Clock;

  // At each device call: opens or closes the window as graphics mode goes,
  // acts on the signals and the input so far, and presents when due.
  void UpdateWindow(Machine& m);
  void OpenWindow();
  void CloseWindow();
  // Acts on what the signals asked for since it last did.
  void ActOnSignals(Machine& m);
  // Ending at once is this thread's from here on, unless the watch of the
  // signals already ends the process for a program that did not answer:
  // then it waits for that end.
  void BeginEndingAtOnce();
  // Keeps a changed sprite (Machine::unsavedCopy) and ends the process.
  [[noreturn]] void EndAtOnce(Machine& m, int status);
  // Gives the watch of the signals a copy of what would be lost, for a
  // program that stops answering.
  void UpdateWatchCopy(Machine& m);

  // Handles the events queued so far, a batch at most.
  void HandleQueuedEvents(Machine& m);
  // True when the event changed the buttons.
  bool HandleEvent(Machine& m, const SDL_Event& e);
  // A key's code, a break or typed text into the keyboard.
  void PushToKeyboard(Machine& m, const EventAction& a);
  void MovePointerTo(Machine& m, int windowX, int windowY);
  void ReleaseLostButtons(Machine& m);
  void ShowSystemCursor(bool show);
  void WarpToPointer(Machine& m);

  // The window does not show the program's picture yet.
  bool PresentPending(const Machine& m) const;
  void Present(Machine& m);
  void PresentIfDue(Machine& m);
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
  FramePacing pacing_;

  bool windowShown_ = false;
  bool warpOnShow_ = false;  // the program put the pointer before the window appeared
  FullScreen fullScreen_;
  bool cursorShown_ = true;
  std::optional<WindowPoint> warpEcho_;  // where the last warp put the OS pointer
  EventMemory events_;
  bool closeRequested_ = false;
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
