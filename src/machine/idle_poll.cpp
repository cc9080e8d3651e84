/*
 * Detects a poll that would merely repeat the last one by comparing its answer, the change count
 * and the screen generation with those stored then.
 */
#include "machine/idle_poll.h"

#include "machine/machine.h"

namespace orvex {

ShownPicture ShownPicture::Of(const Machine& m) {
  ShownPicture s;
  s.generation = m.screen.generation;
  s.pointer = PointerVisible(m.mouse);
  if (s.pointer) {
    s.column = PointerColumn(m.mouse);
    s.row = PointerRow(m.mouse);
    s.hotX = m.mouse.hotX;
    s.hotY = m.mouse.hotY;
    s.screenMask = m.mouse.screenMask;
    s.cursorMask = m.mouse.cursorMask;
  }
  return s;
}

IdlePoll::Poll IdlePoll::At(const Machine& m, const Registers& answer) const {
  return Poll{answer.bx, answer.cx, answer.dx, changes_, m.screen.generation};
}

bool IdlePoll::KeyPollRepeats(const Machine& m) const {
  return m.keys.buffer.empty() && lastKeyPoll_ == At(m, Registers{});
}

void IdlePoll::KeyPolled(const Machine& m, bool waiting) {
  // A waiting key clears the record, so the first empty poll after it is not taken for a repeat.
  if (waiting)
    lastKeyPoll_.reset();
  else
    lastKeyPoll_ = At(m, Registers{});
}

}  // namespace orvex
