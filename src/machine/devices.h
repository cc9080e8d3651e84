#pragma once
#include <cstdint>
#include <string_view>

#include "machine/registers.h"

namespace orvex {

struct Machine;

// The devices of the machine as the program reaches them: the one seam
// between the program and its front ends (the desktop window, the replay of
// a script, the web page). A front end feeds the Machine's mouse driver and
// keyboard, presents its screen and decides how time passes.
class Devices {
 public:
  virtual ~Devices() = default;

  // Software interrupt 33h; the front end brings the driver up to date with
  // the input so far, then calls MouseInterrupt.
  virtual void MouseCall(Machine& m, Registers& r) = 0;

  // True when a keystroke is waiting in the type-ahead buffer.
  virtual bool KeyPressed(Machine& m) = 0;
  // The next code of the type-ahead buffer; waits for one when it is empty.
  virtual uint8_t ReadKey(Machine& m) = 0;

  virtual void Delay(Machine& m, uint32_t ms) = 0;
  virtual void Sound(Machine& m, uint16_t hz) = 0;
  virtual void NoSound(Machine& m) = 0;

  // Milliseconds since midnight.
  virtual uint32_t TimeOfDay(Machine& m) = 0;

  // The text console: what the program writes outside graphics mode.
  virtual void ConsoleWrite(Machine& m, std::string_view text) = 0;
  virtual void ClearTextScreen(Machine& m) = 0;

  // The user asked to close the program (the desktop window's close box).
  virtual bool CloseRequested(Machine& m) = 0;

  // The poll just made (one mouse read, function 3, then at most a test of
  // CloseRequested) changed nothing, so the polls after it repeat it until
  // input arrives: a front end on virtual time may let their time, 1 ms a
  // read, pass at once, up to the read just before the next input is due.
  // A loop that reads input otherwise, or tests CloseRequested before the
  // read, must not call it.
  virtual void QuietPoll(Machine&) {}
};

}  // namespace orvex
