#pragma once
#include <span>

namespace orvex {

// What a live front end's devices learn that no device call shows, told to
// whoever stands around them (a recorder). The close box is no part of it:
// it shows as CloseRequested.
class DevicesWitness {
 public:
  virtual ~DevicesWitness() = default;
  // An end signal, taken while the window is open; one that asks to close
  // shows later as CloseRequested.
  virtual void Signal(int) {}
  virtual void DisplayGone() {}
  // The program ends at once, inside a device call, with `status`; returns
  // the status to end with.
  virtual int EndingAtOnce(int status) { return status; }
  // The program's thread no longer answers, and another thread ends the
  // process with `status`, after `signals` that the program never took.
  // Called from that thread while the program's may be anywhere, inside
  // the devices or around them; returns the status to end with.
  virtual int EndingUnanswered(std::span<const int>, int status) { return status; }
  // The devices are about to sleep until the next input.
  virtual void Idle() {}
};

}  // namespace orvex
