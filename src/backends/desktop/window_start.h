#pragma once
#include <cstdint>

struct SDL_Window;

namespace orvex {

// Each of these says on stderr why no window can open, and throws
// ProgramStop with status 1, where it cannot do its part.

// Starts SDL's video on a display a window can be seen on, once; returns
// the type of the event that wakes the window from another thread.
uint32_t StartVideo();
// The program's window, hidden, at its first size for the display.
SDL_Window* CreateHiddenWindow();
[[noreturn]] void StopWithoutWindow();

// The refresh rate of the window's display in Hz; 0 when it is not known.
int DisplayRefreshRate(SDL_Window* window);

}  // namespace orvex
