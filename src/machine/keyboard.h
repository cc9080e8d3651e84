#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

namespace orvex {

// The type-ahead buffer of keystrokes, as codes: an extended key is a 0
// followed by its scan code. Ctrl-Break is no keystroke but a flag that
// survives the flushing of the buffer.
struct Keyboard {
  static constexpr std::size_t kCapacity = 256;
  std::deque<uint8_t> buffer;
  bool breakPending = false;
};

// Queues one keystroke (one or two codes); dropped when the buffer is full.
void KeyboardPush(Keyboard& k, uint8_t code);
void KeyboardPushExtended(Keyboard& k, uint8_t scanCode);
// Takes the oldest code off the buffer; 0 when it is empty (as a read that
// Ctrl-Break cut short gets).
uint8_t KeyboardPop(Keyboard& k);

}  // namespace orvex
