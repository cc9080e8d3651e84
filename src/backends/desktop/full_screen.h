#pragma once
#include <optional>

#include <SDL_rect.h>

struct SDL_Window;

namespace orvex {

// Whether a window manager acts on a window's request for full screen (it
// names itself and full screen among the hints it supports). On a bare X
// server nobody does, and the window has to cover the display itself.
bool WindowManagerDoesFullScreen(SDL_Window* window);

// Full screen for one window, Alt+Enter's: on and off in turn.
struct FullScreen {
  // Where the window was before it covered the display on its own, there
  // being no window manager to make it full screen.
  std::optional<SDL_Rect> windowedAt;

  void Toggle(SDL_Window* window);
};

}  // namespace orvex
