#pragma once
#include <cstdint>
#include <string_view>

#include "machine/registers.h"

namespace orvex {

struct Machine;

// The devices of the machine as the program reaches them: the seam between
// the program and the desktop or replay platform. The program's state lives
// in Machine; a platform feeds its mouse driver and keyboard and presents
// its screen, and decides how time passes.
class Devices {
 public:
  virtual ~Devices() = default;

  // Software interrupt 33h; the platform brings the driver up to date with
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

  // The poll just made changed nothing, so every poll after it repeats it
  // exactly until some input arrives. A platform on virtual time may let
  // the time of those reads pass at once, 1 ms a read as ever; one on real
  // time has nothing to gain.
  //
  // What a caller promises: a poll is one mouse read (MouseCall, function
  // 3), then at most a test of CloseRequested, and nothing else that looks
  // at input; QuietPoll comes at the end of a poll that changed nothing.
  // So the platform may also pass the poll whose read comes just before the
  // next input is due: that input would first be seen by its close test,
  // after the read, and the poll, acting on its stale read, would again
  // change nothing, unless the input closes the window. A loop that reads
  // input in another way, or tests the close request before the read, must
  // not call QuietPoll.
  virtual void QuietPoll(Machine&) {}
};

}  // namespace orvex
