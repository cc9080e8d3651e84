/*
 * Connects the machine to an SDL window, keyboard, mouse and speaker. Device calls other than
 * ConsoleWrite first run Service, which opens or closes the window to match graphics mode, feeds
 * waiting events into the machine's mouse and keyboard state and presents a frame when one is due.
 * A mouse or key poll that repeats the previous one with nothing changed in between sleeps in
 * WaitForInput, so a polling program does not keep the processor busy. Two members carry this:
 * changes_ counts events and calls that make a poll worth answering at once, and shown_ holds the
 * state last drawn.
 */
#include "platform/desktop/desktop_devices.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/desktop/keymap.h"
#include "platform/machine.h"
#include "platform/palette.h"
#include "platform/stop.h"

namespace orvex {

// The tone of the speaker, read by SDL's audio thread.
struct SquareWave {
  // Stored by Sound and NoSound while the callback may be running, hence atomic; 0 is silence.
  std::atomic<uint32_t> hz{0};
  // Kept between callbacks so that the wave runs on from one buffer to the next without a jump.
  double phase = 0;  // of the current period, 0 to 1
  // The rate to ask for; OpenAudio replaces it with the rate the device really runs at.
  int rate = 48'000;
};

namespace {

// A directory that is missing or cannot be read sets `ec`, which skips the loop and counts as no
// match.
bool AnyEntryStartingWith(const char* dir, std::string_view prefix) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().starts_with(prefix)) return true;
  }
  return false;
}

bool HasGpu() { return AnyEntryStartingWith("/dev/dri", "renderD"); }

// Whether SDL's audio would find anything. Without a sound server or card
// SDL falls through to ALSA, which prints its failures on stderr; a beep
// that cannot sound should be silent in every sense.
bool AudioLikely() {
  if (SDL_getenv("SDL_AUDIODRIVER") != nullptr) return true;  // the user knows
  if (SDL_getenv("PULSE_SERVER") != nullptr) return true;
  if (AnyEntryStartingWith("/dev/snd", "pcm")) return true;
  if (const char* run = SDL_getenv("XDG_RUNTIME_DIR")) {
    std::error_code ec;
    std::filesystem::path dir(run);
    // Sound servers of the user's session leave their sockets in this directory, so finding one
    // means a server is probably there.
    if (std::filesystem::exists(dir / "pulse" / "native", ec)) return true;
    if (std::filesystem::exists(dir / "pipewire-0", ec)) return true;
  }
  return false;
}

void SDLCALL FillSquareWave(void* userdata, Uint8* stream, int len) {
  auto* wave = static_cast<SquareWave*>(userdata);
  auto* out = reinterpret_cast<int16_t*>(stream);
  int samples = len / static_cast<int>(sizeof(int16_t));
  // Loaded once a buffer, so the tone cannot change in the middle of a fill.
  uint32_t hz = wave->hz.load(std::memory_order_relaxed);
  // Above the audible range the speaker only clicked; here it would alias.
  if (hz == 0 || hz > static_cast<uint32_t>(wave->rate / 2)) {
    std::memset(stream, 0, static_cast<std::size_t>(len));
    wave->phase = 0;
    return;
  }
  constexpr int16_t kLevel = 6000;  // well below full scale: a beep, not a blast
  // The part of a period one sample covers: 1000 Hz at 48,000 samples a second gives 1/48, about
  // 24 samples high and 24 low.
  double step = static_cast<double>(hz) / wave->rate;
  for (int i = 0; i < samples; ++i) {
    out[i] = wave->phase < 0.5 ? kLevel : static_cast<int16_t>(-kLevel);
    wave->phase += step;
    // Keeps the remainder instead of restarting at 0, since a period is seldom a whole number of
    // samples and the pitch would otherwise be off.
    if (wave->phase >= 1) wave->phase -= static_cast<int>(wave->phase);
  }
}

// Rounds up, so that a wait of 0.2 ms becomes 1 ms and not a zero wait repeated in a busy loop.
// The upper bound keeps long waits within an int.
int CeilMs(std::chrono::steady_clock::duration d) {
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(d).count();
  return static_cast<int>(std::clamp<decltype(ms)>(ms, 1, 1 << 30));
}

// The text console's keyboard while there is no window.
uint8_t ReadConsoleKey() {
  int c = std::getchar();
  if (c == EOF) return 26;  // end of file, as the console reported it
  // The terminal ends a line with a newline, while the Enter key of the machine gives a carriage
  // return.
  if (c == '\n') return 13;
  return static_cast<uint8_t>(c);
}

}  // namespace

// Has to run before the renderer is created, because SDL reads these hints then. Without a GPU,
// and with no driver named in the environment, it settles on software drawing. Vertical sync stays
// off because frame_ already paces the presents, and a present that waited for the display would
// hold up the program.
void ChooseRenderer() {
  if (SDL_getenv("SDL_RENDER_DRIVER") == nullptr && !HasGpu()) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  }
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
}

// ---------------------------------------------------------------------------

WindowPresenter::WindowPresenter(SDL_Window* window) : window_(window), palette_(ToXrgb(kDefaultPalette)) {
  // Index -1 lets SDL pick the driver, following the hint from ChooseRenderer.
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) {
    // The chosen driver may be missing here; SDL's own software one is not.
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
      SDL_RendererInfo info;
      if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "software") == 0) {
        renderer_ = SDL_CreateRenderer(window_, i, SDL_RENDERER_SOFTWARE);
        break;
      }
    }
  }
  if (renderer_ == nullptr) return;
  SDL_RendererInfo info;
  // A renderer that cannot describe itself is treated as software, the case where the picture is
  // scaled here and not by the renderer.
  software_ = SDL_GetRendererInfo(renderer_, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0 ||
              std::strcmp(info.name, "software") == 0;
  Resize();
}

// The texture belongs to the renderer and goes first. The window is not destroyed here;
// DesktopDevices does that after dropping the presenter.
WindowPresenter::~WindowPresenter() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
}

// Window size and output size are both needed because they differ on high-density displays, and
// mouse events use the first. With hardware drawing the texture is a whole-number enlargement, so
// factors of 3 and 4 give 960 x 800 and the renderer stretches the rest. With software drawing it
// has the final image size and is copied one to one.
void WindowPresenter::Resize() {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0) {
    ow = ww;
    oh = wh;
  }
  layout_ = MakeLayout(ww, wh, ow, oh);
  int tw = kScreenWidth * layout_.kx, th = kScreenHeight * layout_.ky;
  if (software_) {
    tw = layout_.image.w;
    th = layout_.image.h;
    if (scaler_.width() != tw || scaler_.height() != th) scaler_.Configure(layout_.kx, layout_.ky, tw, th);
  }
  // Many window sizes share the same whole-number factors, so the texture often still fits and is
  // kept.
  if (texture_ != nullptr && tw == textureW_ && th == textureH_) return;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, tw, th);
  // Stays 0 if creation fails, so the stored size never describes a texture that does not exist.
  textureW_ = textureH_ = 0;
  if (texture_ == nullptr) return;
  // The whole-number enlargement is the texture; the rest of the way is smooth.
  SDL_SetTextureScaleMode(texture_, software_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  textureW_ = tw;
  textureH_ = th;
}

// A lost device takes its textures with it. Clearing texture_ gets past the early return in
// Resize, which would otherwise keep one of the right size.
void WindowPresenter::Reset() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  Resize();
}

void WindowPresenter::Present(const ScreenImage& image) {
  if (!ok()) return;
  void* pixels = nullptr;
  int pitch = 0;
  // Rows in the locked memory are `pitch` bytes apart, possibly more than four bytes a pixel would
  // need. If the lock fails, the texture's earlier content is drawn again.
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
    if (software_)
      scaler_.Scale(image, palette_, pixels, pitch);
    else
      Enlarge(image, palette_, layout_.kx, layout_.ky, pixels, pitch);
    SDL_UnlockTexture(texture_);
  }
  // The black clear paints the borders that `dst` leaves uncovered; the back buffer's content
  // cannot be relied on after a present.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Rect dst{layout_.image.x, layout_.image.y, layout_.image.w, layout_.image.h};
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

// ---------------------------------------------------------------------------

DesktopDevices::DesktopDevices() : tone_(std::make_unique<SquareWave>()) {}

// Audio closes first, which ends the callback before the tone_ it reads is destroyed. The window
// must go before SDL shuts down.
DesktopDevices::~DesktopDevices() {
  if (audioDevice_ != 0) SDL_CloseAudioDevice(audioDevice_);
  CloseWindow();
  if (videoUp_ || audioUp_) SDL_Quit();
}

// Prints SDL's current error text, so a caller that finds the problem by itself has to call
// SDL_SetError first.
[[noreturn]] void DesktopDevices::FailWindow() {
  std::fprintf(stderr, "orvex: cannot open a window: %s\n", SDL_GetError());
  std::fflush(stderr);
  throw ProgramStop{1, {}};
}

// Video starts once and stays up, so a later return to graphics mode only makes a new window. Each
// failure goes to FailWindow, which throws, so a normal return means that window and presenter are
// ready.
void DesktopDevices::OpenWindow() {
  if (!videoUp_) {
    ChooseRenderer();
    // Ctrl+C in the terminal stops the program as it stops any other.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // An editor, not a game: the screen saver and the compositor stay.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, "ORVEX");
    // Without a display SDL would settle for its offscreen driver and run
    // with a window nobody sees; a driver the user names is theirs.
    bool chosen = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    // A card under /dev/dri lets SDL draw on the screen without a display server, so that case
    // goes on.
    if (!chosen && SDL_getenv("DISPLAY") == nullptr && SDL_getenv("WAYLAND_DISPLAY") == nullptr &&
        !AnyEntryStartingWith("/dev/dri", "card")) {
      SDL_SetError("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
      FailWindow();
    }
    // An X display without a Wayland one: nothing else is worth trying, and
    // Wayland's library would complain on stderr about its socket.
    if (!chosen && SDL_getenv("DISPLAY") != nullptr && SDL_getenv("WAYLAND_DISPLAY") == nullptr)
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) FailWindow();
    std::string_view driver = SDL_GetCurrentVideoDriver();
    if (!chosen && (driver == "offscreen" || driver == "dummy")) {
      // Shut down before the error is set, so that the message reported is this one.
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      SDL_SetError("no display found");
      FailWindow();
    }
    // Set after the last check: CloseWindow and the destructor use it to decide whether SDL's
    // video is theirs to touch.
    videoUp_ = true;
  }
  SDL_Rect usable{0, 0, 0, 0};
  // The usable area leaves out panels and docks. Failing that the whole desktop serves, and then a
  // plain 640 x 480.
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
  window_ =
      SDL_CreateWindow("ORVEX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) FailWindow();
  // Multiplying before dividing keeps the whole-number aspect ratio from being cut off too early.
  SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenWidth * kAspectHeight / kAspectWidth);
  presenter_ = std::make_unique<WindowPresenter>(window_);
  if (!presenter_->ok()) FailWindow();

  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window_);
  // At 60 Hz a frame is 16,666 microseconds. A rate of 0 means SDL does not know it, and frame_
  // keeps its value.
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
    frame_ = std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(1'000'000 / mode.refresh_rate));
  SDL_StartTextInput();
  cursorShown_ = true;
  // With nothing recorded as shown and the last present far in the past, the new window is painted
  // at the next PresentIfDue.
  shown_.reset();
  lastPresent_ = {};
}

// Also called when no window is open, so each step allows for that. The presenter goes first
// because its renderer draws into the window, and the system cursor comes back because hiding it
// is not tied to one window.
void DesktopDevices::CloseWindow() {
  presenter_.reset();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  shown_.reset();
  warpEcho_.reset();
  if (!cursorShown_ && videoUp_) SDL_ShowCursor(SDL_ENABLE);
  cursorShown_ = true;
}

// Past the first two checks, a window exists exactly when graphics mode is on; the event code
// relies on this when it uses presenter_ unchecked.
void DesktopDevices::Service(Machine& m) {
  if (m.screen.graphicsMode && window_ == nullptr) OpenWindow();
  if (!m.screen.graphicsMode && window_ != nullptr) {
    CloseWindow();
    ++changes_;
  }
  if (window_ == nullptr) return;
  Drain(m);
  PresentIfDue(m);
}

void DesktopDevices::Drain(Machine& m) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // A press and its release must not meet in one poll: the program
    // would never see the button down. The rest waits for the next call.
    if (Handle(m, e)) break;
  }
}

// Returns true only when a mouse button changed, which tells the caller to leave the remaining
// events queued.
bool DesktopDevices::Handle(Machine& m, const SDL_Event& e) {
  // The close box of the only window sends a close and right after it a
  // quit; one use, one request.
  bool afterClose = quitFollowsClose_;
  // Cleared by every event, so only a quit directly after the close is swallowed and a later one
  // still counts.
  quitFollowsClose_ = false;
  switch (e.type) {
    case SDL_QUIT:
      if (afterClose) break;
      closeRequested_ = true;
      ++changes_;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closeRequested_ = true;
          quitFollowsClose_ = true;
          ++changes_;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          presenter_->Resize();
          // The machine's picture is the same but its place in the window is not, so it must be
          // redrawn; the warp target was in the old layout's coordinates.
          shown_.reset();
          warpEcho_.reset();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          ReleaseLostButtons(m);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
          // The window may have lost its content although the machine changed nothing.
          shown_.reset();
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      presenter_->Reset();
      shown_.reset();
      break;
    case SDL_MOUSEMOTION:
      PointerAt(m, e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // The pointer moves to the click's own position first, so the button goes down where the
      // user clicked.
      PointerAt(m, e.button.x, e.button.y);
      int bit = e.button.button == SDL_BUTTON_LEFT     ? 0
                : e.button.button == SDL_BUTTON_RIGHT  ? 1
                : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                       : -1;
      if (bit < 0) break;
      uint16_t before = m.mouse.buttons;
      MouseDeviceButton(m.mouse, bit, e.type == SDL_MOUSEBUTTONDOWN);
      if (m.mouse.buttons == before) break;
      ++changes_;
      return true;
    }
    case SDL_KEYDOWN:
      Key(m, e.key);
      break;
    case SDL_KEYUP:
      // Text arrives after its key press and before the release, so suppression ends here and
      // later text gets through.
      suppressText_ = false;
      break;
    case SDL_TEXTINPUT:
      Text(m, e.text.text);
      break;
    default:
      break;
  }
  return false;
}

void DesktopDevices::PointerAt(Machine& m, int windowX, int windowY) {
  ScreenPoint p = WindowToScreen(presenter_->layout(), windowX, windowY);
  // The system cursor shows only over the borders; inside the picture the program's own pointer
  // takes its place.
  ShowSystemCursor(!p.inside);
  // The pointer the program put somewhere stays there, even where that
  // point maps back to a neighbouring position.
  if (warpEcho_) {
    // Only the exact warp target is ignored. The first other position is a real movement and ends
    // the echo.
    if (*warpEcho_ == WindowPoint{windowX, windowY}) return;
    warpEcho_.reset();
  }
  int x = m.mouse.x, y = m.mouse.y;
  // The mouse counts two units a screen column, so column 100 goes in as 201.
  MouseDeviceMoveTo(m.mouse, 2 * p.x + 1, p.y);
  if (m.mouse.x != x || m.mouse.y != y) ++changes_;
}

void DesktopDevices::ReleaseLostButtons(Machine& m) {
  // A button released after the window lost the pointer would stay down.
  Uint32 held = SDL_GetGlobalMouseState(nullptr, nullptr);
  const Uint32 masks[3] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK};
  for (int bit = 0; bit < 3; ++bit) {
    // Works one way: it releases buttons the system no longer holds, but presses none that the
    // machine missed.
    if ((m.mouse.buttons & (1u << bit)) != 0 && (held & masks[bit]) == 0) {
      MouseDeviceButton(m.mouse, bit, false);
      ++changes_;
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
  // The two Alt keys stay apart because on many layouts the right one, AltGr, types characters.
  KeyMods mods{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_LALT) != 0, (mod & KMOD_RALT) != 0,
               (mod & KMOD_NUM) != 0};
  KeyAction a = MapKeyDown(key.keysym.sym, key.keysym.scancode, mods);
  // SDL may send a text event for the same press; when the key has been dealt with here, Text must
  // drop it or it would count twice.
  suppressText_ = a.suppressText;
  switch (a.kind) {
    case KeyAction::Code:
      KeyboardPush(m.keys, a.value);
      ++changes_;
      break;
    case KeyAction::Extended:
      KeyboardPushExtended(m.keys, a.value);
      ++changes_;
      break;
    case KeyAction::Break:
      // Break is a flag and not a buffered key, so it ends the wait in ReadKey even with an empty
      // buffer.
      m.keys.breakPending = true;
      ++changes_;
      break;
    case KeyAction::FullScreen:
      // Holding the key down repeats the event, which would flip the window back and forth.
      if (key.repeat == 0) ToggleFullScreen();
      break;
    case KeyAction::None:
      break;
  }
}

void DesktopDevices::Text(Machine& m, const char* utf8) {
  if (suppressText_) return;
  // One event can carry several characters, and each enters the buffer as a key of its own.
  for (uint8_t code : TextToCp437(utf8)) {
    KeyboardPush(m.keys, code);
    ++changes_;
  }
}

void DesktopDevices::ToggleFullScreen() {
  // The desktop kind of full screen includes this flag's bit, so the test recognises both kinds.
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void DesktopDevices::WarpToPointer(Machine& m) {
  if (window_ == nullptr) return;
  Uint32 flags = SDL_GetWindowFlags(window_);
  // The OS pointer is taken only from a window the user is working in.
  if ((flags & (SDL_WINDOW_INPUT_FOCUS | SDL_WINDOW_MOUSE_FOCUS)) == 0 || (flags & SDL_WINDOW_MINIMIZED) != 0) return;
  WindowPoint w = ScreenToWindow(presenter_->layout(), PointerColumn(m.mouse), PointerRow(m.mouse));
  SDL_WarpMouseInWindow(window_, w.x, w.y);
  // The motion event the warp causes is read in a later poll, so PointerAt finds the target
  // already recorded.
  warpEcho_ = w;
  ShowSystemCursor(false);
}

// ---------------------------------------------------------------------------

DesktopDevices::Shown DesktopDevices::Current(const Machine& m) const {
  Shown s;
  s.generation = m.screen.generation;
  s.pointer = PointerVisible(m.mouse);
  // A hidden pointer leaves these fields at their defaults, so moving it causes no redraw.
  if (s.pointer) {
    s.column = PointerColumn(m.mouse);
    s.row = PointerRow(m.mouse);
    s.hotX = m.mouse.hotX;
    s.hotY = m.mouse.hotY;
    s.screenMask = m.mouse.screenMask;
    s.cursorMask = m.mouse.cursorMask;
  }
  return s;
}

// Comparing the generation saves comparing 64,000 pixels; a drawing call that changes no pixel
// still leads to a present.
bool DesktopDevices::Pending(const Machine& m) const {
  return window_ != nullptr && (!shown_ || *shown_ != Current(m));
}

void DesktopDevices::Present(Machine& m) {
  ComposeView(m.screen, m.mouse, image_);
  presenter_->Present(image_);
  shown_ = Current(m);
  // Taken after the present, so a slow one is still followed by a full frame's pause.
  lastPresent_ = Clock::now();
}

void DesktopDevices::PresentIfDue(Machine& m) {
  if (Pending(m) && Clock::now() - lastPresent_ >= frame_) Present(m);
}

// Sleeps until an event has been handled, presenting on the way whatever is due. The event may
// mean nothing to the program, so callers look at their own state again afterwards.
void DesktopDevices::WaitForInput(Machine& m) {
  if (window_ == nullptr) {
    // Nothing can arrive without a window; only keep the poll from spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return;
  }
  SDL_Event e;
  for (;;) {
    if (Pending(m)) {
      // At most one present a frame, but none left waiting while asleep.
      Clock::duration left = lastPresent_ + frame_ - Clock::now();
      if (left <= Clock::duration::zero()) {
        Present(m);
        continue;
      }
      if (SDL_WaitEventTimeout(&e, CeilMs(left))) break;
      continue;
    }
    // Nothing is left to draw at this point, so the wait needs no time limit.
    ReleaseIdleAudio();
    if (SDL_WaitEvent(&e)) break;
    return;
  }
  // After a button change the remaining events stay queued, just as in Drain.
  if (!Handle(m, e)) Drain(m);
}

// ---------------------------------------------------------------------------

void DesktopDevices::MouseCall(Machine& m, Registers& r) {
  Service(m);
  // Function 3 reads position and buttons and is the call programs repeat in a loop; the others
  // run at once and count as a change.
  if (r.ax != 3) {
    ++changes_;
    MouseInterrupt(m.mouse, r);
    // Function 4 places the pointer. The system's pointer has to follow, or its next small
    // movement would pull the program's pointer back.
    if (r.ax == 4 && m.mouse.installed) WarpToPointer(m);
    return;
  }
  // The trial read works on a copy, which keeps the caller's registers intact for the real read
  // after a possible wait.
  Registers answer = r;
  MouseInterrupt(m.mouse, answer);
  Poll now{answer.bx, answer.cx, answer.dx, changes_, m.screen.generation};
  // Sleeps only if the answer, changes_ and the generation all match the last read. A loop that
  // draws or asks the time between reads alters one of them and keeps running.
  if (lastRead_ && *lastRead_ == now) WaitForInput(m);
  MouseInterrupt(m.mouse, r);
  lastRead_ = Poll{r.bx, r.cx, r.dx, changes_, m.screen.generation};
}

bool DesktopDevices::KeyPressed(Machine& m) {
  Service(m);
  Poll now{0, 0, 0, changes_, m.screen.generation};
  // The same rule as for mouse reads. Neither kind of poll raises changes_ by itself, so a loop
  // that alternates the two also comes to rest.
  if (m.keys.buffer.empty() && lastKeyPoll_ && *lastKeyPoll_ == now) WaitForInput(m);
  bool waiting = !m.keys.buffer.empty();
  // Finding a key clears the record, so the next empty poll counts as a first one and returns
  // without sleeping.
  if (waiting)
    lastKeyPoll_.reset();
  else
    lastKeyPoll_ = Poll{0, 0, 0, changes_, m.screen.generation};
  return waiting;
}

uint8_t DesktopDevices::ReadKey(Machine& m) {
  Service(m);
  ++changes_;
  while (m.keys.buffer.empty() && !m.keys.breakPending) {
    if (window_ == nullptr) return ReadConsoleKey();
    WaitForInput(m);
  }
  // Break ended the wait without a key: the answer is 0, and breakPending stays set for the
  // caller.
  if (m.keys.buffer.empty()) return 0;
  uint8_t code = m.keys.buffer.front();
  m.keys.buffer.pop_front();
  return code;
}

void DesktopDevices::Delay(Machine& m, uint32_t ms) {
  Service(m);
  ++changes_;
  // Fixed once, so time spent on events and presents inside the loop does not lengthen the delay.
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  if (window_ == nullptr) {
    std::this_thread::sleep_until(deadline);
    return;
  }
  for (;;) {
    Clock::time_point now = Clock::now();
    if (Pending(m) && now - lastPresent_ >= frame_) {
      Present(m);
      now = Clock::now();
    }
    if (now >= deadline) break;
    Clock::time_point until = deadline;
    // Wakes for whichever comes first. With 100 ms to go and a frame due in 5, it sleeps 5,
    // presents, and then waits out the remaining 95.
    if (Pending(m)) until = std::min(until, lastPresent_ + frame_);
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, CeilMs(until - now))) {
      Handle(m, e);
      Drain(m);
    }
  }
  ++changes_;
}

// Runs at the first tone and again after ReleaseIdleAudio has closed the device. The search for
// audio happens once; if it or an open fails, audioUp_ stays false and later tones are skipped.
bool DesktopDevices::OpenAudio() {
  if (audioDevice_ != 0) return true;
  if (!audioProbed_) {
    audioProbed_ = true;
    audioUp_ = AudioLikely() && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  if (!audioUp_) return false;
  SDL_AudioSpec want{}, have{};
  want.freq = tone_->rate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = FillSquareWave;
  want.userdata = tone_.get();
  // Only the frequency may differ from the request. SDL converts the rest, so the callback can
  // count on single-channel 16-bit samples.
  audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (audioDevice_ == 0) {
    audioUp_ = false;  // no second try: a beep is not worth a failure a time
    return false;
  }
  // A device opens paused, so the callback is not yet reading the rate.
  tone_->rate = have.freq;
  return true;
}

void DesktopDevices::ReleaseIdleAudio() {
  // An open device keeps its thread playing silence; close it while the
  // program sleeps so that waiting wakes nothing.
  if (audioDevice_ != 0 && tone_->hz.load() == 0) {
    SDL_CloseAudioDevice(audioDevice_);
    audioDevice_ = 0;
  }
}

void DesktopDevices::Sound(Machine& m, uint16_t hz) {
  Service(m);
  ++changes_;
  if (!OpenAudio()) return;
  // Stored before the device is unpaused, so the first buffer already holds the tone.
  tone_->hz.store(hz);
  SDL_PauseAudioDevice(audioDevice_, 0);
}

// The device stays open and plays silence, so quick beeps do not reopen it each time; it closes
// when the program next waits without a tone.
void DesktopDevices::NoSound(Machine& m) {
  Service(m);
  ++changes_;
  tone_->hz.store(0);
}

uint32_t DesktopDevices::TimeOfDay(Machine& m) {
  Service(m);
  // Asking the time counts as a change, so a program that watches the clock between polls is not
  // put to sleep.
  ++changes_;
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  // Milliseconds since local midnight: 01:02:03.500 gives 3723 * 1000 + 500 = 3,723,500.
  return static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + ms);
}

void DesktopDevices::ConsoleWrite(Machine&, std::string_view text) {
  ++changes_;
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Flushed at once, so a prompt without a newline shows before the program waits for its answer.
  std::fflush(stdout);
}

void DesktopDevices::ClearTextScreen(Machine& m) {
  // The window closing is the return to the text screen; the terminal is
  // the user's and stays as it is.
  Service(m);
  ++changes_;
}

bool DesktopDevices::CloseRequested(Machine& m) {
  Service(m);
  if (!closeRequested_) return false;
  // One request is reported once; the next call returns false until the user asks again.
  closeRequested_ = false;
  ++changes_;
  return true;
}

}  // namespace orvex
