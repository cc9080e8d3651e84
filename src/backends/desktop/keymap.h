#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace orvex {

// The modifier keys held with a key press. Only the left Alt counts as the
// PC's Alt: the right one is AltGr on many layouts and types characters.
struct KeyMods {
  bool shift = false;
  bool ctrl = false;
  bool leftAlt = false;
  bool rightAlt = false;
  bool numLock = false;
};

// What a key press means to the program, as the PC keyboard reported it.
struct KeyAction {
  enum Kind : uint8_t {
    None,        // nothing for the program (a printable key comes as text)
    Code,        // one code of the type-ahead buffer
    Extended,    // a 0 then this scan code
    Break,       // Ctrl+Break
    FullScreen,  // Alt+Enter: the window's, not the program's
  };
  Kind kind = None;
  uint8_t value = 0;
  // The text the same press types is not the program's either (Ctrl+A, or
  // Alt+A, must not also type an "a").
  bool suppressText = false;
  bool operator==(const KeyAction&) const = default;
};

// `keycode` and `scancode` are SDL's values (SDL_Keycode, SDL_Scancode).
KeyAction MapKeyDown(int keycode, int scancode, KeyMods mods);

}  // namespace orvex
