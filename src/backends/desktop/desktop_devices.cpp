#include "backends/desktop/desktop_devices.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <signal.h>
#include <unistd.h>

#include "backends/desktop/full_screen.h"
#include "backends/desktop/keymap.h"
#include "backends/desktop/probe.h"
#include "machine/cp437.h"
#include "machine/machine.h"
#include "machine/outside_request.h"
#include "machine/palette.h"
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

[[noreturn]] void DesktopDevices::FailWindow() {
  std::fprintf(stderr, "orvex: cannot open a window: %s\n", SDL_GetError());
  std::fflush(stderr);
  throw ProgramStop{1, {}};
}

void DesktopDevices::OpenWindow() {
  if (!videoUp_) {
    // An editor, not a game: the screen saver and the compositor stay.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, "ORVEX");
    // Without a display SDL would settle for its offscreen driver and run
    // with a window nobody sees; a driver the user names is theirs.
    bool chosen = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    if (!chosen && SDL_getenv("DISPLAY") == nullptr && SDL_getenv("WAYLAND_DISPLAY") == nullptr &&
        !AnyEntryStartingWith("/dev/dri", "card")) {
      SDL_SetError("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
      FailWindow();
    }
    // An X display without a Wayland one: nothing else is worth trying, and
    // Wayland's library would complain on stderr about its socket.
    bool x11Only = !chosen && SDL_getenv("DISPLAY") != nullptr && SDL_getenv("WAYLAND_DISPLAY") == nullptr;
    if (x11Only) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      // SDL says only that its driver did not start when what failed is the
      // display; any other reason it gives stands.
      if (x11Only && std::string_view(SDL_GetError()) == "x11 not available")
        SDL_SetError("the X display %s (DISPLAY) cannot be opened", SDL_getenv("DISPLAY"));
      FailWindow();
    }
    std::string_view driver = SDL_GetCurrentVideoDriver();
    if (!chosen && (driver == "offscreen" || driver == "dummy")) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      SDL_SetError("no display found");
      FailWindow();
    }
    ChooseFramebuffer();
    wakeEvent_ = SDL_RegisterEvents(1);
    if (wakeEvent_ == static_cast<uint32_t>(-1)) wakeEvent_ = SDL_USEREVENT;
    videoUp_ = true;
  }
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
      usable.w = mode.w;
      usable.h = mode.h;
    } else {
      usable.w = 640;
      usable.h = 480;
    }
  }
  Size size = InitialWindowSize(usable.w, usable.h);
  // Hidden until its first picture: nobody sees an empty window.
  window_ = SDL_CreateWindow("ORVEX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) FailWindow();
  SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenWidth * kAspectHeight / kAspectWidth);
  presenter_ = std::make_unique<WindowPresenter>(window_);
  if (!presenter_->ok()) FailWindow();
  mappingChanges_.Attach(window_);

  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
    frame_ = std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(1'000'000 / mode.refresh_rate));
  SDL_StartTextInput();
  cursorShown_ = true;
  shown_.reset();
  lastPresent_ = {};
  windowShown_ = false;
  warpOnShow_ = false;
  windowedAt_.reset();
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

void DesktopDevices::LookOutside(Machine& m) {
  if (int signal = outsideEnd_.EndSignal(); signal != 0) {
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

void DesktopDevices::EndAtOnce(Machine& m, int status) {
  // The watch keeps the program's last copy when it took over; it ends
  // the process.
  if (!outsideEnd_.BeginKeeping())
    for (;;) pause();
  KeepUnsavedBeforeEnd(m, stderr);
  status = witness_->EndingAtOnce(status);
  // Nothing else to wait for: a display that hangs would hold the exit.
  _exit(status);
}

void DesktopDevices::LeaveCopy(Machine& m) {
  if (!m.unsavedCopy || copiedGeneration_ == m.screen.generation) return;
  copiedGeneration_ = m.screen.generation;
  outsideEnd_.SetCopyForUnanswered(m.unsavedCopy());
}

void DesktopDevices::Service(Machine& m) {
  if (m.screen.graphicsMode && window_ == nullptr) {
    OpenWindow();
    copiedGeneration_.reset();
    outsideEnd_.Arm([type = wakeEvent_] {
      SDL_Event e{};
      e.type = type;
      SDL_PushEvent(&e);
    });
    // Xlib ends the process when the display goes; the sprite is kept first.
    WatchDisplay([this, &m] {
      std::fputs(kDisplayGoneMessage, stderr);
      witness_->DisplayGone();
      EndAtOnce(m, kDisplayGoneStatus);
    });
  }
  LookOutside(m);
  if (!m.screen.graphicsMode && window_ != nullptr) {
    CloseWindow();
    poll_.Changed();
  }
  if (window_ == nullptr) return;
  Drain(m);
  PresentIfDue(m);
}

void DesktopDevices::Drain(Machine& m) {
  mappingChanges_.NextBatch();
  SDL_Event e;
  // A batch at a time: the program takes its turn, and its signals, between.
  for (int n = 0; n < kMostEventsAtOnce && SDL_PollEvent(&e); ++n) {
    // A press and its release must not meet in one poll: the program
    // would never see the button down. The rest waits for the next call.
    if (Handle(m, e)) break;
  }
}

bool DesktopDevices::Handle(Machine& m, const SDL_Event& e) {
  if (e.type == wakeEvent_) {
    LookOutside(m);
    return false;
  }
  // The close box of the only window sends a close and right after it a
  // quit; one use, one request.
  bool afterClose = quitFollowsClose_;
  quitFollowsClose_ = false;
  switch (e.type) {
    case SDL_QUIT:
      if (afterClose) break;
      closeRequested_ = true;
      poll_.Changed();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closeRequested_ = true;
          quitFollowsClose_ = true;
          poll_.Changed();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          presenter_->Resize();
          shown_.reset();
          warpEcho_.reset();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST: ReleaseLostButtons(m); break;
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (warpOnShow_) WarpToPointer(m);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
          presenter_->Invalidate();
          shown_.reset();
          break;
        default: break;
      }
      break;
    case SDL_MOUSEMOTION: PointerAt(m, e.motion.x, e.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      PointerAt(m, e.button.x, e.button.y);
      int bit = e.button.button == SDL_BUTTON_LEFT     ? 0
                : e.button.button == SDL_BUTTON_RIGHT  ? 1
                : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                       : -1;
      if (bit < 0) break;
      uint16_t before = m.mouse.buttons;
      MouseDeviceButton(m.mouse, bit, e.type == SDL_MOUSEBUTTONDOWN);
      if (m.mouse.buttons == before) break;
      poll_.Changed();
      return true;
    }
    case SDL_KEYDOWN: Key(m, e.key); break;
    case SDL_KEYUP: suppressText_ = false; break;
    case SDL_TEXTINPUT: Text(m, e.text.text); break;
    default: break;
  }
  return false;
}

void DesktopDevices::PointerAt(Machine& m, int windowX, int windowY) {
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

void DesktopDevices::Key(Machine& m, const SDL_KeyboardEvent& key) {
  uint16_t mod = key.keysym.mod;
  KeyMods mods{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_LALT) != 0, (mod & KMOD_RALT) != 0,
               (mod & KMOD_NUM) != 0};
  KeyAction a = MapKeyDown(key.keysym.sym, key.keysym.scancode, mods);
  suppressText_ = a.suppressText;
  switch (a.kind) {
    case KeyAction::Code:
      KeyboardPush(m.keys, a.value);
      poll_.Changed();
      break;
    case KeyAction::Extended:
      KeyboardPushExtended(m.keys, a.value);
      poll_.Changed();
      break;
    case KeyAction::Break:
      m.keys.breakPending = true;
      poll_.Changed();
      break;
    case KeyAction::FullScreen:
      if (key.repeat == 0) ToggleFullScreen();
      break;
    case KeyAction::None: break;
  }
}

void DesktopDevices::Text(Machine& m, const char* utf8) {
  if (suppressText_) return;
  // What the code page lacks cannot be typed.
  std::vector<uint8_t> codes;
  Utf8ToCp437(utf8, codes);
  for (uint8_t code : codes) {
    KeyboardPush(m.keys, code);
    poll_.Changed();
  }
}

void DesktopDevices::ToggleFullScreen() {
  if (windowedAt_) {
    SDL_SetWindowSize(window_, windowedAt_->w, windowedAt_->h);
    SDL_SetWindowPosition(window_, windowedAt_->x, windowedAt_->y);
    windowedAt_.reset();
    return;
  }
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (!full && !WindowManagerDoesFullScreen(window_)) {
    // SDL would take the window for full screen while it stays as it was.
    int display = SDL_GetWindowDisplayIndex(window_);
    SDL_Rect bounds, was;
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) return;
    SDL_GetWindowPosition(window_, &was.x, &was.y);
    SDL_GetWindowSize(window_, &was.w, &was.h);
    windowedAt_ = was;
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    SDL_RaiseWindow(window_);
    return;
  }
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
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

bool DesktopDevices::Pending(const Machine& m) const {
  return window_ != nullptr && (!shown_ || *shown_ != ShownPicture::Of(m));
}

void DesktopDevices::Present(Machine& m) {
  // Frames are paced from the start of one to the start of the next.
  lastPresent_ = Clock::now();
  ComposeView(m.screen, m.mouse, image_);
  presenter_->Present(image_);
  shown_ = ShownPicture::Of(m);
}

void DesktopDevices::PresentIfDue(Machine& m) {
  // The window appears once the program waits for the user: by then its
  // screen holds what the user is to see, not the black of a screen still
  // being drawn.
  if (windowShown_ && Pending(m) && FrameDue(Clock::now())) Present(m);
}

bool DesktopDevices::FrameDue(Clock::time_point now) const { return now - lastPresent_ >= frame_; }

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
    if (Pending(m)) {
      // At most one present a frame, but none left waiting while asleep.
      if (FrameDue(Clock::now())) {
        Present(m);
        continue;
      }
      if (WaitForEventUntil(lastPresent_ + frame_, e)) break;
      continue;
    }
    speaker_.ReleaseIfSilent();
    witness_->Idle();
    LeaveCopy(m);
    // Until something happens: a signal's request comes as an event too.
    mappingChanges_.NextBatch();
    if (SDL_WaitEvent(&e)) break;
  }
  if (!Handle(m, e)) Drain(m);
}

// ---------------------------------------------------------------------------

void DesktopDevices::MouseCall(Machine& m, Registers& r) {
  Service(m);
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
  Service(m);
  if (poll_.KeyPollRepeats(m)) WaitForInput(m);
  bool waiting = !m.keys.buffer.empty();
  poll_.KeyPolled(m, waiting);
  return waiting;
}

uint8_t DesktopDevices::ReadKey(Machine& m) {
  Service(m);
  poll_.Changed();
  while (m.keys.buffer.empty() && !m.keys.breakPending) {
    if (window_ == nullptr) return ReadConsoleKey();
    WaitForInput(m);
  }
  return KeyboardPop(m.keys);
}

void DesktopDevices::Delay(Machine& m, uint32_t ms) {
  Service(m);
  poll_.Changed();
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  if (window_ == nullptr) {
    std::this_thread::sleep_until(deadline);
    return;
  }
  if (!windowShown_) ShowWindow(m);
  for (;;) {
    Clock::time_point now = Clock::now();
    if (Pending(m) && FrameDue(now)) {
      Present(m);
      now = Clock::now();
    }
    if (now >= deadline) break;
    Clock::time_point until = deadline;
    if (Pending(m)) until = std::min(until, lastPresent_ + frame_);
    SDL_Event e;
    if (WaitForEventUntil(until, e)) {
      Handle(m, e);
      Drain(m);
    }
  }
  poll_.Changed();
}

void DesktopDevices::Sound(Machine& m, uint16_t hz) {
  Service(m);
  poll_.Changed();
  speaker_.Start(hz);
}

void DesktopDevices::NoSound(Machine& m) {
  Service(m);
  poll_.Changed();
  speaker_.Stop();
}

uint32_t DesktopDevices::TimeOfDay(Machine& m) {
  Service(m);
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
  Service(m);
  poll_.Changed();
}

bool DesktopDevices::CloseRequested(Machine& m) {
  Service(m);
  if (!closeRequested_) return false;
  closeRequested_ = false;
  poll_.Changed();
  return true;
}

}  // namespace orvex
