/*
 * A bounded first-in, first-out queue of key codes.
 */
#include "machine/keyboard.h"

namespace orvex {

void KeyboardPush(Keyboard& k, uint8_t code) {
  if (k.buffer.size() < Keyboard::kCapacity) k.buffer.push_back(code);
}

void KeyboardPushExtended(Keyboard& k, uint8_t scanCode) {
  // Both codes go in or neither: with 255 queued, the key is dropped whole.
  if (k.buffer.size() + 2 > Keyboard::kCapacity) return;
  k.buffer.push_back(0);
  k.buffer.push_back(scanCode);
}

uint8_t KeyboardPop(Keyboard& k) {
  if (k.buffer.empty()) return 0;
  uint8_t code = k.buffer.front();
  k.buffer.pop_front();
  return code;
}

}  // namespace orvex
