/*
 * Switches a window to full screen and back, through SDL where a window manager will act on it,
 * and otherwise by stretching the window over its display. On X11 the root window's properties
 * tell which way applies. A filled windowedAt marks the second way and holds the rectangle to
 * return to.
 */
#include "backends/desktop/full_screen.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace orvex {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The atoms of a list property of the root window; empty when it has none.
bool RootListHas(Display* d, Atom property, Atom type, Atom wanted, bool any) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, DefaultRootWindow(d), property, 0, 1024, False, type, &actualType, &format, &count, &after,
                         &data) != Success)
    return false;
  bool found = false;
  if (data != nullptr && actualType == type && format == 32) {
    // Xlib hands out format 32 items as longs, 8 bytes each on 64-bit Linux, so reading them as
    // 32-bit values would go wrong.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = any || values[i] == wanted;
  }
  if (data != nullptr) XFree(data);
  return found;
}

}  // namespace
#endif

bool WindowManagerDoesFullScreen(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL requires the version to be filled in before the call.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
  Display* d = info.info.x11.display;
  // True asks only for atoms that already exist; None means that no client has ever used the name
  // on this server.
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  Atom supported = XInternAtom(d, "_NET_SUPPORTED", True);
  Atom fullScreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", True);
  if (check == None || supported == None || fullScreen == None) return false;
  return RootListHas(d, check, XA_WINDOW, None, true) && RootListHas(d, supported, XA_ATOM, fullScreen, false);
#else
  (void)window;
  return true;
#endif
}

void FullScreen::Toggle(SDL_Window* window) {
  // Tested first because SDL's flag is not set this way; going on would save the display's bounds
  // as the old place.
  if (windowedAt) {
    SDL_SetWindowSize(window, windowedAt->w, windowedAt->h);
    SDL_SetWindowPosition(window, windowedAt->x, windowedAt->y);
    windowedAt.reset();
    return;
  }
  bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  if (!full && !WindowManagerDoesFullScreen(window)) {
    // SDL would take the window for full screen while it stays as it was.
    int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect bounds, was;
    // A failure leaves before windowedAt is set, so the window and the next toggle are unaffected.
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) return;
    SDL_GetWindowPosition(window, &was.x, &was.y);
    SDL_GetWindowSize(window, &was.w, &was.h);
    windowedAt = was;
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
    SDL_RaiseWindow(window);
    return;
  }
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace orvex
