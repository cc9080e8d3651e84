#include "script/recorder.h"

#include "machine/machine.h"

namespace orvex {

void Recorder::Begin(Machine& m) {
  machine_ = &m;
  keysSeen_ = m.keys.buffer.size();
  breakSeen_ = m.keys.breakPending;
  writer_.Flush();
}

void Recorder::WriteNewKeys(const Machine& m, std::optional<uint8_t> taken) {
  // The buffer as it was before `taken` came off its front.
  const auto& keys = m.keys.buffer;
  std::size_t front = taken ? 1 : 0, size = keys.size() + front;
  auto at = [&](std::size_t i) { return i < front ? *taken : keys[i - front]; };
  // An extended key comes as a 0 and its scan code, both at once.
  for (std::size_t i = keysSeen_; i < size; ++i) {
    if (at(i) == 0 && i + 1 < size) {
      writer_.ExtendedKey(at(++i));
      continue;
    }
    writer_.Key(at(i));
  }
  if (size > keysSeen_) lastKeyAt_ = writer_.now();
  keysSeen_ = keys.size();
}

void Recorder::WriteNewInput(const Machine& m) {
  WriteNewKeys(m);
  WriteNewBreak(m);
  writer_.WritePointerChange(m);
}

void Recorder::WriteNewBreak(const Machine& m) {
  if (m.keys.breakPending && !breakSeen_) writer_.Break();
  breakSeen_ = m.keys.breakPending;
}

// What was typed before an end from outside in the same call counts first.
void Recorder::Signal(int signal) {
  if (machine_ != nullptr) WriteNewKeys(*machine_);
  writer_.Signal(signal);
}

void Recorder::DisplayGone() {
  if (machine_ != nullptr) WriteNewKeys(*machine_);
  writer_.DisplayGone();
}

int Recorder::EndingAtOnce(int status) {
  if (machine_ != nullptr) WriteNewKeys(*machine_);
  return writer_.End(status);
}

int Recorder::EndingUnanswered(std::span<const int> signals, int status) {
  return writer_.EndFromAnotherThread(signals, status);
}

void Recorder::Idle() {
  if (machine_ != nullptr) {
    WriteNewInput(*machine_);
    if (setting_) afterCall_ = DriverAfterCall(machine_->mouse, *setting_);
  }
  writer_.Flush(true);
}

void Recorder::MouseCall(Machine& m, Registers& r) {
  Begin(m);
  if (r.ax == 3) {
    inner_.MouseCall(m, r);
    WriteNewInput(m);
    writer_.Advance(1);
    return;
  }
  // What the call alone does to the pointer is no input; what differs
  // from that arrived with the call.
  setting_ = r;
  afterCall_ = DriverAfterCall(m.mouse, r);
  inner_.MouseCall(m, r);
  setting_.reset();
  writer_.PointerSetByProgram(afterCall_);
  WriteNewInput(m);
}

MouseDriver Recorder::DriverAfterCall(const MouseDriver& from, Registers r) {
  MouseDriver d = from;
  MouseInterrupt(d, r);
  return d;
}

bool Recorder::KeyPressed(Machine& m) {
  Begin(m);
  bool waiting = inner_.KeyPressed(m);
  WriteNewInput(m);
  writer_.Advance(1);
  return waiting;
}

uint8_t Recorder::ReadKey(Machine& m) {
  Begin(m);
  // A key typed while the program waited for one gets an instant of its
  // own, as the replay gives it: however long the typing, the keys of one
  // instant never pile up past what the type-ahead buffer holds.
  bool waiting = m.keys.buffer.empty() && !m.keys.breakPending;
  uint8_t code = inner_.ReadKey(m);
  if (waiting && lastKeyAt_ == writer_.now()) writer_.Advance(1);
  // The code came off the front of the buffer, or from the terminal, which
  // is written as typed too; none came with a break alone.
  bool breakAlone = code == 0 && keysSeen_ == 0 && m.keys.buffer.empty() && m.keys.breakPending;
  WriteNewKeys(m, breakAlone ? std::nullopt : std::optional<uint8_t>(code));
  WriteNewBreak(m);
  writer_.WritePointerChange(m);
  return code;
}

void Recorder::Delay(Machine& m, uint32_t ms) {
  Begin(m);
  // What arrives during the pause, the program meets at its end.
  writer_.Advance(ms);
  inner_.Delay(m, ms);
  WriteNewInput(m);
}

void Recorder::Sound(Machine& m, uint16_t hz) {
  Begin(m);
  inner_.Sound(m, hz);
  WriteNewInput(m);
}

void Recorder::NoSound(Machine& m) {
  Begin(m);
  inner_.NoSound(m);
  WriteNewInput(m);
}

uint32_t Recorder::TimeOfDay(Machine& m) {
  Begin(m);
  inner_.TimeOfDay(m);
  WriteNewInput(m);
  return writer_.TimeOfDay();
}

void Recorder::ConsoleWrite(Machine& m, std::string_view text) { inner_.ConsoleWrite(m, text); }

void Recorder::ClearTextScreen(Machine& m) {
  Begin(m);
  inner_.ClearTextScreen(m);
  WriteNewInput(m);
}

bool Recorder::CloseRequested(Machine& m) {
  Begin(m);
  bool close = inner_.CloseRequested(m);
  WriteNewInput(m);
  if (close) writer_.Close();
  return close;
}

}  // namespace orvex
