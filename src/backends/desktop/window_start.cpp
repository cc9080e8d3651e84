#include "backends/desktop/window_start.h"

#include <SDL.h>

#include <cstdio>
#include <string_view>

#include "backends/desktop/presenter.h"
#include "backends/desktop/probe.h"
#include "backends/desktop/scaler.h"
#include "machine/stop.h"
#include "machine/view.h"

namespace orvex {

[[noreturn]] void StopWithoutWindow() {
  std::fprintf(stderr, "orvex: cannot open a window: %s\n", SDL_GetError());
  std::fflush(stderr);
  throw ProgramStop{1, {}};
}

uint32_t StartVideo() {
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
    StopWithoutWindow();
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
    StopWithoutWindow();
  }
  std::string_view driver = SDL_GetCurrentVideoDriver();
  if (!chosen && (driver == "offscreen" || driver == "dummy")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetError("no display found");
    StopWithoutWindow();
  }
  ChooseFramebuffer();
  uint32_t wake = SDL_RegisterEvents(1);
  return wake == static_cast<uint32_t>(-1) ? static_cast<uint32_t>(SDL_USEREVENT) : wake;
}

SDL_Window* CreateHiddenWindow() {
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
  SDL_Window* window = SDL_CreateWindow("ORVEX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (window == nullptr) StopWithoutWindow();
  SDL_SetWindowMinimumSize(window, kScreenWidth, kScreenWidth * kAspectHeight / kAspectWidth);
  return window;
}

int DisplayRefreshRate(SDL_Window* window) {
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window);
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0) return 0;
  return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

}  // namespace orvex
