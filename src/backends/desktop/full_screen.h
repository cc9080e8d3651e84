#pragma once

struct SDL_Window;

namespace orvex {

// Whether a window manager acts on a window's request for full screen (it
// names itself and full screen among the hints it supports). On a bare X
// server nobody does, and the window has to cover the display itself.
bool WindowManagerDoesFullScreen(SDL_Window* window);

}  // namespace orvex
