#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "machine/devices.h"
#include "machine/devices_witness.h"
#include "script/script_writer.h"

namespace orvex {

// Devices that record: they pass every call to the devices they wrap and
// write what the program was given as a replay script (ScriptWriter). The
// pointer, the buttons and the keys are read off the machine around each
// call; what the machine does not show (end signals, the loss of the
// display, an end at once, an idle wait) the wrapped devices tell as their
// witness. Time runs virtually, as in the replay, and the time of day is
// the writer's.
class Recorder final : public Devices, public DevicesWitness {
 public:
  Recorder(Devices& inner, ScriptWriter& writer) : inner_(inner), writer_(writer) {}

  void MouseCall(Machine& m, Registers& r) override;
  bool KeyPressed(Machine& m) override;
  uint8_t ReadKey(Machine& m) override;
  void Delay(Machine& m, uint32_t ms) override;
  void Sound(Machine& m, uint16_t hz) override;
  void NoSound(Machine& m) override;
  uint32_t TimeOfDay(Machine& m) override;
  void ConsoleWrite(Machine& m, std::string_view text) override;
  void ClearTextScreen(Machine& m) override;
  bool CloseRequested(Machine& m) override;
  void QuietPoll(Machine& m) override { inner_.QuietPoll(m); }

  void Signal(int signal) override;
  void DisplayGone() override;
  int EndingAtOnce(int status) override;
  // Straight to the writer: the machine, and what this recorder has yet to
  // read off it, are the program's thread's.
  int EndingUnanswered(std::span<const int> signals, int status) override;
  void Idle() override;

 private:
  // Before a call: the keys in the buffer now are not new.
  void Begin(Machine& m);
  // Writes the keys put in the buffer since the call began or they were
  // last written, `taken` having come off its front since.
  void WriteNewKeys(const Machine& m, std::optional<uint8_t> taken = std::nullopt);
  // Writes a break that is new since then.
  void WriteNewBreak(const Machine& m);
  // The keys, the break and the pointer, after a call.
  void WriteNewInput(const Machine& m);
  // The pointer as a call of the driver would leave it, input aside.
  static MouseDriver DriverAfterCall(const MouseDriver& from, Registers r);

  Devices& inner_;
  ScriptWriter& writer_;
  Machine* machine_ = nullptr;  // the one of the call under way
  std::size_t keysSeen_ = 0;    // codes at the front of the buffer already written
  bool breakSeen_ = false;
  uint64_t lastKeyAt_ = UINT64_MAX;   // the instant of the last key written
  std::optional<Registers> setting_;  // a driver call other than a read, under way
  MouseDriver afterCall_;             // the pointer as that call by itself leaves it
};

}  // namespace orvex
