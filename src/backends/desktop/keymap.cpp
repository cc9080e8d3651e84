#include "backends/desktop/keymap.h"

#include <SDL_keycode.h>

namespace orvex {
namespace {

// A key of the PC's extended set: its scan code alone, with Ctrl, with
// Shift and with Alt (0 where that combination gave nothing).
struct ExtendedKey {
  int keycode;
  uint8_t plain, ctrl, shift, alt;
};

constexpr ExtendedKey kExtendedKeys[] = {
    {SDLK_UP, 72, 0, 72, 0},       {SDLK_DOWN, 80, 0, 80, 0},       {SDLK_LEFT, 75, 115, 75, 0},
    {SDLK_RIGHT, 77, 116, 77, 0},  {SDLK_HOME, 71, 119, 71, 0},     {SDLK_END, 79, 117, 79, 0},
    {SDLK_PAGEUP, 73, 132, 73, 0}, {SDLK_PAGEDOWN, 81, 118, 81, 0}, {SDLK_INSERT, 82, 0, 82, 0},
    {SDLK_DELETE, 83, 0, 83, 0},   {SDLK_F1, 59, 94, 84, 104},      {SDLK_F2, 60, 95, 85, 105},
    {SDLK_F3, 61, 96, 86, 106},    {SDLK_F4, 62, 97, 87, 107},      {SDLK_F5, 63, 98, 88, 108},
    {SDLK_F6, 64, 99, 89, 109},    {SDLK_F7, 65, 100, 90, 110},     {SDLK_F8, 66, 101, 91, 111},
    {SDLK_F9, 67, 102, 92, 112},   {SDLK_F10, 68, 103, 93, 113},
};

// The keypad with Num Lock off is the cursor block; with it on it types
// digits, which arrive as text.
struct KeypadKey {
  int keycode;
  int cursorKeycode;
};
constexpr KeypadKey kKeypad[] = {
    {SDLK_KP_8, SDLK_UP},     {SDLK_KP_2, SDLK_DOWN},        {SDLK_KP_4, SDLK_LEFT},   {SDLK_KP_6, SDLK_RIGHT},
    {SDLK_KP_7, SDLK_HOME},   {SDLK_KP_1, SDLK_END},         {SDLK_KP_9, SDLK_PAGEUP}, {SDLK_KP_3, SDLK_PAGEDOWN},
    {SDLK_KP_0, SDLK_INSERT}, {SDLK_KP_PERIOD, SDLK_DELETE},
};

// Scan codes of the letter keys, for Alt+letter.
constexpr uint8_t kLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

KeyAction Code(int value) { return KeyAction{KeyAction::Code, static_cast<uint8_t>(value), true}; }
KeyAction Extended(uint8_t scan) {
  return scan == 0 ? KeyAction{KeyAction::None, 0, true} : KeyAction{KeyAction::Extended, scan, true};
}

}  // namespace

KeyAction MapKeyDown(int keycode, int scancode, KeyMods mods) {
  bool alt = mods.leftAlt || mods.rightAlt;
  if (alt && (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER)) return KeyAction{KeyAction::FullScreen, 0, true};
  if (mods.ctrl && (keycode == SDLK_PAUSE || scancode == SDL_SCANCODE_PAUSE))
    return KeyAction{KeyAction::Break, 0, true};

  if (!mods.numLock) {
    for (const KeypadKey& k : kKeypad)
      if (keycode == k.keycode) keycode = k.cursorKeycode;
  }
  for (const ExtendedKey& k : kExtendedKeys) {
    if (keycode != k.keycode) continue;
    if (mods.leftAlt) return Extended(k.alt);
    if (mods.ctrl) return Extended(k.ctrl);
    if (mods.shift) return Extended(k.shift);
    return Extended(k.plain);
  }

  switch (keycode) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Code(mods.ctrl ? 10 : 13);
    case SDLK_BACKSPACE: return Code(mods.ctrl ? 127 : 8);
    case SDLK_ESCAPE: return Code(27);
    case SDLK_TAB: return mods.shift ? Extended(15) : Code(9);
    default: break;
  }

  bool letter = keycode >= SDLK_a && keycode <= SDLK_z;
  if (mods.leftAlt) {
    if (letter) return Extended(kLetterScanCodes[keycode - SDLK_a]);
    return KeyAction{KeyAction::None, 0, true};
  }
  // With the right Alt held, Ctrl may be AltGr's own and the key types text.
  if (mods.ctrl && !mods.rightAlt) {
    if (letter) return Code(keycode - SDLK_a + 1);
    return KeyAction{KeyAction::None, 0, true};
  }
  return KeyAction{};
}

}  // namespace orvex
