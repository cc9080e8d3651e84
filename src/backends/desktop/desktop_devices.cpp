#include "backends/desktop/desktop_devices.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <span>
#include <thread>

#include <unistd.h>

#include "backends/desktop/window_start.h"
#include "machine/machine.h"
#include "machine/outside_request.h"
#include "machine/stop.h"
#include "system/local_clock.h"

namespace orvex {

namespace {

// The events taken in one go; the rest wait for the next device call.
constexpr int kMostEventsAtOnce = 256;

int FloorMs(std::chrono::steady_clock::duration d) {
  auto ms = std::chrono::floor<std::chrono::milliseconds>(d).count();
  return static_cast<int>(std::clamp<decltype(ms)>(ms, 1, 1 << 30));
}

// The text console's keyboard while there is no window.
uint8_t ReadConsoleKey() {
  int c = std::getchar();
  if (c == EOF) return 26;  // end of file, as the console reported it
  if (c == '\n') return 13;
  return static_cast<uint8_t>(c);
}

}  // namespace

DesktopDevices::DesktopDevices() {
  // The signals are ours (OutsideEnd); SDL would turn them into a quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

DesktopDevices::~DesktopDevices() {
  WatchDisplay({});
  outsideEnd_.Disarm();
  speaker_.Close();
  CloseWindow();
  // The watch wakes the window through SDL's queue.
  outsideEnd_.Stop();
  if (videoUp_ || speaker_.started()) SDL_Quit();
}

void DesktopDevices::OpenWindow() {
  if (!videoUp_) {
    wakeEvent_ = StartVideo();
    videoUp_ = true;
  }
  window_ = CreateHiddenWindow();
  presenter_ = std::make_unique<WindowPresenter>(window_);
  if (!presenter_->ok()) StopWithoutWindow();
  mappingChanges_.Attach(window_);
  pacing_.UseRefreshRate(DisplayRefreshRate(window_));
  SDL_StartTextInput();
  cursorShown_ = true;
  shown_.reset();
  pacing_.last = {};
  windowShown_ = false;
  warpOnShow_ = false;
  fullScreen_ = {};
}

void DesktopDevices::CloseWindow() {
  WatchDisplay({});
  outsideEnd_.Disarm();
  presenter_.reset();
  mappingChanges_.Detach();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  shown_.reset();
  warpEcho_.reset();
  if (!cursorShown_ && videoUp_) SDL_ShowCursor(SDL_ENABLE);
  cursorShown_ = true;
}

void DesktopDevices::ActOnSignals(Machine& m) {
  if (int signal = outsideEnd_.EndSignal(); signal != 0) {
    BeginEndingAtOnce();
    // A close asked for before it counts first.
    if (int asked = outsideEnd_.PopCloseSignal(); asked != 0) witness_->Signal(asked);
    witness_->Signal(signal);
    EndAtOnce(m, StatusOfSignal(signal));
  }
  if (int asked = outsideEnd_.PopCloseSignal(); asked != 0) {
    witness_->Signal(asked);
    closeRequested_ = true;
    poll_.Changed();
  }
}

void DesktopDevices::BeginEndingAtOnce() {
  // The watch keeps the program's last copy when it took over, tells the
  // witness what the program did not take, and ends the process.
  if (!outsideEnd_.BeginKeeping())
    for (;;) pause();
}

void DesktopDevices::EndAtOnce(Machine& m, int status) {
  KeepUnsavedBeforeEnd(m, stderr);
  status = witness_->EndingAtOnce(status);
  // Nothing else to wait for: a display that hangs would hold the exit.
  _exit(status);
}

void DesktopDevices::UpdateWatchCopy(Machine& m) {
  if (!m.unsavedCopy || copiedGeneration_ == m.screen.generation) return;
  copiedGeneration_ = m.screen.generation;
  outsideEnd_.SetCopyForUnanswered(m.unsavedCopy());
}

void DesktopDevices::UpdateWindow(Machine& m) {
  if (m.screen.graphicsMode && window_ == nullptr) {
    OpenWindow();
    copiedGeneration_.reset();
    outsideEnd_.Arm(
        [type = wakeEvent_] {
          SDL_Event e{};
          e.type = type;
          SDL_PushEvent(&e);
        },
        [witness = witness_](std::span<const int> signals, int status) {
          return witness->EndingUnanswered(signals, status);
        });
    // Xlib ends the process when the display goes; the sprite is kept first.
    WatchDisplay([this, &m] {
      BeginEndingAtOnce();
      std::fputs(kDisplayGoneMessage, stderr);
      witness_->DisplayGone();
      EndAtOnce(m, kDisplayGoneStatus);
    });
  }
  ActOnSignals(m);
  if (!m.screen.graphicsMode && window_ != nullptr) {
    CloseWindow();
    poll_.Changed();
  }
  if (window_ == nullptr) return;
  HandleQueuedEvents(m);
  PresentIfDue(m);
}

void DesktopDevices::HandleQueuedEvents(Machine& m) {
  mappingChanges_.NextBatch();
  SDL_Event e;
  // A batch at a time: the program takes its turn, and its signals, between.
  for (int n = 0; n < kMostEventsAtOnce && SDL_PollEvent(&e); ++n) {
    // A press and its release must not meet in one poll: the program
    // would never see the button down. The rest waits for the next call.
    if (HandleEvent(m, e)) break;
  }
}

bool DesktopDevices::HandleEvent(Machine& m, const SDL_Event& e) {
  TranslatedEvent t = TranslateEvent(e, wakeEvent_, events_);
  events_ = t.memory;
  const EventAction& a = t.action;
  switch (a.kind) {
    case EventAction::Nothing: break;
    case EventAction::Wake: ActOnSignals(m); break;
    case EventAction::Close:
      closeRequested_ = true;
      poll_.Changed();
      break;
    case EventAction::Resized:
      presenter_->Resize();
      shown_.reset();
      warpEcho_.reset();
      break;
    case EventAction::Uncovered:
      presenter_->Invalidate();
      shown_.reset();
      break;
    case EventAction::FocusLost: ReleaseLostButtons(m); break;
    case EventAction::FocusGained:
      if (warpOnShow_) WarpToPointer(m);
      break;
    case EventAction::Pointer: MovePointerTo(m, a.x, a.y); break;
    case EventAction::Button: {
      MovePointerTo(m, a.x, a.y);
      uint16_t before = m.mouse.buttons;
      MouseDeviceButton(m.mouse, a.button, a.down);
      if (m.mouse.buttons == before) break;
      poll_.Changed();
      return true;
    }
    case EventAction::Code:
    case EventAction::Extended:
    case EventAction::Break:
    case EventAction::Text: PushToKeyboard(m, a); break;
    case EventAction::FullScreen: fullScreen_.Toggle(window_); break;
  }
  return false;
}

void DesktopDevices::PushToKeyboard(Machine& m, const EventAction& a) {
  switch (a.kind) {
    case EventAction::Code: KeyboardPush(m.keys, a.value); break;
    case EventAction::Extended: KeyboardPushExtended(m.keys, a.value); break;
    case EventAction::Break: m.keys.breakPending = true; break;
    case EventAction::Text:
      for (uint8_t code : a.codes) KeyboardPush(m.keys, code);
      break;
    default: return;
  }
  poll_.Changed();
}

void DesktopDevices::MovePointerTo(Machine& m, int windowX, int windowY) {
  ScreenPoint p = WindowToScreen(presenter_->layout(), windowX, windowY);
  ShowSystemCursor(!p.inside);
  // The pointer the program put somewhere stays there, even where that
  // point maps back to a neighbouring position.
  if (warpEcho_) {
    if (*warpEcho_ == WindowPoint{windowX, windowY}) return;
    warpEcho_.reset();
  }
  int x = m.mouse.x, y = m.mouse.y;
  MouseDeviceMoveTo(m.mouse, 2 * p.x + 1, p.y);
  if (m.mouse.x != x || m.mouse.y != y) poll_.Changed();
}

void DesktopDevices::ReleaseLostButtons(Machine& m) {
  // A button released after the window lost the pointer would stay down.
  Uint32 held = SDL_GetGlobalMouseState(nullptr, nullptr);
  const Uint32 masks[3] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK};
  for (int bit = 0; bit < 3; ++bit) {
    if ((m.mouse.buttons & (1u << bit)) != 0 && (held & masks[bit]) == 0) {
      MouseDeviceButton(m.mouse, bit, false);
      poll_.Changed();
    }
  }
}

void DesktopDevices::ShowSystemCursor(bool show) {
  if (show == cursorShown_) return;
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  cursorShown_ = show;
}

void DesktopDevices::WarpToPointer(Machine& m) {
  if (window_ == nullptr) return;
  Uint32 flags = SDL_GetWindowFlags(window_);
  // The OS pointer is taken only from a window the user is working in; one
  // put before the window appeared waits until it first has the pointer or
  // the keyboard.
  if (!windowShown_) warpOnShow_ = true;
  if (!windowShown_ || (flags & (SDL_WINDOW_INPUT_FOCUS | SDL_WINDOW_MOUSE_FOCUS)) == 0 ||
      (flags & SDL_WINDOW_MINIMIZED) != 0)
    return;
  warpOnShow_ = false;
  WindowPoint w = ScreenToWindow(presenter_->layout(), PointerColumn(m.mouse), PointerRow(m.mouse));
  SDL_WarpMouseInWindow(window_, w.x, w.y);
  warpEcho_ = w;
  ShowSystemCursor(false);
}

// ---------------------------------------------------------------------------

bool DesktopDevices::PresentPending(const Machine& m) const {
  return window_ != nullptr && (!shown_ || *shown_ != ShownPicture::Of(m));
}

void DesktopDevices::Present(Machine& m) {
  // Pacing counts from the start of a present.
  pacing_.last = Clock::now();
  ComposeView(m.screen, m.mouse, image_);
  presenter_->Present(image_);
  shown_ = ShownPicture::Of(m);
}

void DesktopDevices::PresentIfDue(Machine& m) {
  // The window appears once the program waits for the user: by then its
  // screen holds what the user is to see, not the black of a screen still
  // being drawn.
  if (windowShown_ && PresentPending(m) && pacing_.Due(Clock::now())) Present(m);
}

bool DesktopDevices::WaitForEventUntil(Clock::time_point until, SDL_Event& e) {
  Clock::duration left = until - Clock::now();
  if (left <= Clock::duration::zero()) return false;
  // SDL waits in whole milliseconds; the last part of one is slept.
  if (left < std::chrono::milliseconds(1)) {
    std::this_thread::sleep_for(left);
    return false;
  }
  mappingChanges_.NextBatch();
  return SDL_WaitEventTimeout(&e, FloorMs(left)) != 0;
}

void DesktopDevices::ShowWindow(Machine& m) {
  if (windowShown_) return;
  // Showing waits until the window is on the display; the picture follows
  // at once, over a window that has no background of its own to flash.
  SDL_ShowWindow(window_);
  windowShown_ = true;
  Present(m);
  if (warpOnShow_) WarpToPointer(m);
}

void DesktopDevices::WaitForInput(Machine& m) {
  if (window_ == nullptr) {
    // Nothing can arrive without a window; only keep the poll from spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return;
  }
  if (!windowShown_) ShowWindow(m);
  SDL_Event e;
  for (;;) {
    if (PresentPending(m)) {
      // At most one present a frame, but none left waiting while asleep.
      if (pacing_.Due(Clock::now())) {
        Present(m);
        continue;
      }
      if (WaitForEventUntil(pacing_.Next(), e)) break;
      continue;
    }
    speaker_.ReleaseIfSilent();
    witness_->Idle();
    UpdateWatchCopy(m);
    // Until something happens: a signal's request comes as an event too.
    mappingChanges_.NextBatch();
    if (SDL_WaitEvent(&e)) break;
  }
  if (!HandleEvent(m, e)) HandleQueuedEvents(m);
}

// ---------------------------------------------------------------------------

void DesktopDevices::MouseCall(Machine& m, Registers& r) {
  UpdateWindow(m);
  if (r.ax != 3) {
    poll_.Changed();
    MouseInterrupt(m.mouse, r);
    if (r.ax == 4 && m.mouse.installed) WarpToPointer(m);
    return;
  }
  Registers answer = r;
  MouseInterrupt(m.mouse, answer);
  if (poll_.ReadRepeats(m, answer)) WaitForInput(m);
  MouseInterrupt(m.mouse, r);
  poll_.Read(m, r);
}

bool DesktopDevices::KeyPressed(Machine& m) {
  UpdateWindow(m);
  if (poll_.KeyPollRepeats(m)) WaitForInput(m);
  bool waiting = !m.keys.buffer.empty();
  poll_.KeyPolled(m, waiting);
  return waiting;
}

uint8_t DesktopDevices::ReadKey(Machine& m) {
  UpdateWindow(m);
  poll_.Changed();
  while (m.keys.buffer.empty() && !m.keys.breakPending) {
    if (window_ == nullptr) return ReadConsoleKey();
    WaitForInput(m);
  }
  return KeyboardPop(m.keys);
}

void DesktopDevices::Delay(Machine& m, uint32_t ms) {
  UpdateWindow(m);
  poll_.Changed();
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  if (window_ == nullptr) {
    std::this_thread::sleep_until(deadline);
    return;
  }
  if (!windowShown_) ShowWindow(m);
  for (;;) {
    Clock::time_point now = Clock::now();
    if (PresentPending(m) && pacing_.Due(now)) {
      Present(m);
      now = Clock::now();
    }
    if (now >= deadline) break;
    Clock::time_point until = deadline;
    if (PresentPending(m)) until = std::min(until, pacing_.Next());
    SDL_Event e;
    if (WaitForEventUntil(until, e)) {
      HandleEvent(m, e);
      HandleQueuedEvents(m);
    }
  }
  poll_.Changed();
}

void DesktopDevices::Sound(Machine& m, uint16_t hz) {
  UpdateWindow(m);
  poll_.Changed();
  speaker_.Start(hz);
}

void DesktopDevices::NoSound(Machine& m) {
  UpdateWindow(m);
  poll_.Changed();
  speaker_.Stop();
}

uint32_t DesktopDevices::TimeOfDay(Machine& m) {
  UpdateWindow(m);
  poll_.Changed();
  return LocalTimeOfDay();
}

void DesktopDevices::ConsoleWrite(Machine&, std::string_view text) {
  poll_.Changed();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void DesktopDevices::ClearTextScreen(Machine& m) {
  // The window closing is the return to the text screen; the terminal is
  // the user's and stays as it is.
  UpdateWindow(m);
  poll_.Changed();
}

bool DesktopDevices::CloseRequested(Machine& m) {
  UpdateWindow(m);
  if (!closeRequested_) return false;
  closeRequested_ = false;
  poll_.Changed();
  return true;
}

}  // namespace orvex
