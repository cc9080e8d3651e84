#include "backends/replay/replay_devices.h"

#include <algorithm>

#include "machine/machine.h"
#include "machine/outside_request.h"
#include "machine/stop.h"
#include "png/png.h"
#include "script/script_reader.h"

namespace orvex {

void ReplayDevices::SetUpMachine(Machine& m) const {
  m.mouse.installed = !script_.noMouse;
  if (script_.noVga) m.screen.adapter = kEga;
}

void ReplayDevices::LogEvent(const std::string& text) {
  if (log_ != nullptr) std::fprintf(log_, "%llu %s\n", static_cast<unsigned long long>(now_), text.c_str());
}

void ReplayDevices::Apply(Machine& m, const ScriptEvent& e) {
  ++applied_;
  switch (e.kind) {
    case ScriptEvent::Move: MouseDeviceMoveTo(m.mouse, 2 * e.a - 1, e.b - 1); break;
    case ScriptEvent::Press:
    case ScriptEvent::Release: MouseDeviceButton(m.mouse, e.a, e.kind == ScriptEvent::Press); break;
    case ScriptEvent::Key:
    case ScriptEvent::ExtendedKey: PushKey(m, e); break;
    case ScriptEvent::Break: m.keys.breakPending = true; break;
    case ScriptEvent::Close: closePending_ = true; break;
    case ScriptEvent::Signal:
    case ScriptEvent::DisplayGone: ActOnEndFromOutside(m, e); break;
    case ScriptEvent::Shot:
    case ScriptEvent::View: {
      const std::string& file = events_->File(e);
      std::string error;
      if (targets_ != nullptr && !targets_->MayWriteShot(file, error))
        throw ReplayShotFailed{"line " + std::to_string(e.line) + ": cannot write the shot " + file + ": " + error};
      ScreenImage image;
      if (e.kind == ScriptEvent::View)
        ComposeView(m.screen, m.mouse, image);
      else
        image = m.screen.pixels;
      if (!WriteIndexedPng(file, image, error))
        throw ReplayShotFailed{"line " + std::to_string(e.line) + ": cannot write the shot " + error};
      break;
    }
  }
  if (film_ != nullptr) film_->Observe(m, e.time);
}

void ReplayDevices::ActOnEndFromOutside(Machine& m, const ScriptEvent& e) {
  bool signal = e.kind == ScriptEvent::Signal;
  bool graphics = m.screen.graphicsMode;
  OutsideAction act = signal ? signals_.Receive(e.a, graphics) : ActOnDisplayLoss(graphics);
  if (act == OutsideAction::None) return;
  if (act == OutsideAction::AskToClose) {
    closePending_ = true;
    return;
  }
  // The program ends at the line's time, also where a pause took it early.
  now_ = std::max(now_, e.time);
  if (!signal) std::fputs(kDisplayGoneMessage, errors_);
  if (act == OutsideAction::EndKeeping) KeepUnsavedBeforeEnd(m, errors_);
  std::fflush(errors_);
  throw ProgramStop{signal ? StatusOfSignal(e.a) : kDisplayGoneStatus, {}};
}

void ReplayDevices::PushKey(Machine& m, const ScriptEvent& e) {
  std::size_t before = m.keys.buffer.size();
  if (e.kind == ScriptEvent::Key)
    KeyboardPush(m.keys, static_cast<uint8_t>(e.a));
  else
    KeyboardPushExtended(m.keys, static_cast<uint8_t>(e.a));
  if (m.keys.buffer.size() != before || warnings_ == nullptr || e.line == lastWarnedLine_) return;
  lastWarnedLine_ = e.line;
  std::fprintf(warnings_, "%sline %llu: the type-ahead buffer is full (%zu codes), keys dropped\n",
               warningPrefix_.c_str(), static_cast<unsigned long long>(e.line), Keyboard::kCapacity);
}

bool ReplayDevices::Refill() {
  if (script_.more == nullptr || readToEnd_) return false;
  next_ = 0;
  events_ = &script_.more->Refill();
  readToEnd_ = events_->empty();
  return !readToEnd_;
}

void ReplayDevices::ApplyDue(Machine& m, uint64_t until) {
  while ((next_ < events_->size() || Refill()) && (*events_)[next_].time <= until) Apply(m, (*events_)[next_++]);
  nextDue_ = next_ < events_->size() ? (*events_)[next_].time : UINT64_MAX;
}

void ReplayDevices::MouseCall(Machine& m, Registers& r) {
  // Most calls come with nothing due: the reads of polls, and the pointer
  // hidden and shown around drawing.
  if (now_ < nextDue_ && film_ == nullptr) {
    if (r.ax != 3) {
      MouseInterrupt(m.mouse, r);
      return;
    }
    if (now_ <= script_.endTime) {
      MouseInterrupt(m.mouse, r);
      appliedAtRead_ = applied_;
      ++now_;
      return;
    }
  }
  MouseCallInFull(m, r);
}

void ReplayDevices::MouseCallInFull(Machine& m, Registers& r) {
  ApplyUntil(m, now_);
  if (r.ax != 3) {
    MouseInterrupt(m.mouse, r);
    return;
  }
  EndIfPast();
  MouseInterrupt(m.mouse, r);
  appliedAtRead_ = applied_;
  ++now_;
}

bool ReplayDevices::KeyPressed(Machine& m) {
  ApplyUntil(m, now_);
  EndIfPast();
  bool waiting = !m.keys.buffer.empty();
  ++now_;
  return waiting;
}

uint8_t ReplayDevices::ReadKey(Machine& m) {
  ApplyUntil(m, now_);
  if (m.keys.buffer.empty() && !m.keys.breakPending) EndIfPast();
  // Nothing waiting: time runs on to the next keystroke of the script.
  while (m.keys.buffer.empty() && !m.keys.breakPending) {
    if (next_ >= events_->size() && !Refill()) {
      now_ = std::max(now_, script_.endTime + 1);
      throw ReplayEnded{};
    }
    const ScriptEvent& e = (*events_)[next_++];
    now_ = std::max(now_, e.time);
    Apply(m, e);
  }
  return KeyboardPop(m.keys);
}

void ReplayDevices::Delay(Machine& m, uint32_t ms) {
  ApplyUntil(m, now_ + ms);
  now_ += ms;
}

void ReplayDevices::Sound(Machine& m, uint16_t hz) {
  ApplyUntil(m, now_);
  LogEvent("beep " + std::to_string(hz));
}

bool ReplayDevices::CloseRequested(Machine& m) {
  // Asked at every poll; mostly nothing is due and no close waits.
  if (now_ < nextDue_ && film_ == nullptr && !closePending_) return false;
  return CloseRequestedInFull(m);
}

bool ReplayDevices::CloseRequestedInFull(Machine& m) {
  ApplyUntil(m, now_);
  bool close = closePending_;
  closePending_ = false;
  return close;
}

void ReplayDevices::QuietPoll(Machine&) {
  // A line applied after the poll's read is input it has not seen yet: then
  // the polls go one by one. A film loses nothing: the skipped polls show
  // the picture the last one left.
  if (applied_ != appliedAtRead_ || nextDue_ == 0) return;
  // Each skipped poll would read the mouse the quick way, answered as the
  // last one, and then find no close due. The poll whose read ends where
  // the next lines are due would apply them in its close test and, with
  // its stale read, change nothing again: it is skipped too, unless those
  // lines close the window or end the program, which its close test would
  // act on.
  auto outside = [](ScriptEvent::Kind k) {
    return k == ScriptEvent::Close || k == ScriptEvent::Signal || k == ScriptEvent::DisplayGone;
  };
  uint64_t until = nextDue_ - 1;
  if (next_ < events_->size() && (*events_)[next_].time == nextDue_) {
    std::size_t i = next_;
    while (i < events_->size() && (*events_)[i].time == nextDue_ && !outside((*events_)[i].kind)) ++i;
    if (i < events_->size() && (*events_)[i].time != nextDue_) until = nextDue_;
  }
  now_ = std::max(now_, std::min(until, script_.endTime + 1));
}

uint32_t ReplayDevices::TimeOfDay(Machine& m) {
  ApplyUntil(m, now_);
  return static_cast<uint32_t>((script_.clock + now_) % 86'400'000u);
}

void ReplayDevices::ConsoleWrite(Machine&, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), console_);
  std::fflush(console_);
}

}  // namespace orvex
