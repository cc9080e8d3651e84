#pragma once
#include <cstdint>
#include <vector>

union SDL_Event;

namespace orvex {

// What the translation of one event keeps for the next.
struct EventMemory {
  bool quitFollowsClose = false;  // the close box sends a close and then a quit: one request
  bool suppressText = false;      // the text of the key press just seen is not the program's
  bool operator==(const EventMemory&) const = default;
};

// What one SDL event asks of the desktop's devices.
struct EventAction {
  enum Kind : uint8_t {
    Nothing,
    Wake,         // the watch of the signals woke the window
    Close,        // the close box or a quit: one close request
    Resized,      // the window has a new size
    Uncovered,    // the whole window is to be drawn again
    FocusLost,    // buttons released outside the window are up
    FocusGained,  // the window has the pointer or the keyboard
    Pointer,      // the pointer is at (x, y) of the window
    Button,       // the pointer is at (x, y), and `button` went down or up
    Code,         // `value` for the type-ahead buffer
    Extended,     // a 0 and then the scan code `value`
    Break,        // Ctrl+Break
    FullScreen,   // Alt+Enter: the window goes full screen or back
    Text,         // the codes the user typed, in code page 437
  };
  Kind kind = Nothing;
  int x = 0, y = 0;            // Pointer, Button: window coordinates
  int button = 0;              // Button: 0 left, 1 right, 2 middle
  bool down = false;           // Button
  uint8_t value = 0;           // Code, Extended
  std::vector<uint8_t> codes;  // Text
  bool operator==(const EventAction&) const = default;
};

struct TranslatedEvent {
  EventAction action;
  EventMemory memory;  // for the next event
};

// `wakeType` is the type of the event the watch of the signals pushes.
// Touches nothing but its arguments: no window, no display.
TranslatedEvent TranslateEvent(const SDL_Event& e, uint32_t wakeType, EventMemory memory);

}  // namespace orvex
