#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "backends/replay/film.h"
#include "backends/replay/output_targets.h"
#include "machine/devices.h"
#include "machine/outside_request.h"
#include "script/script.h"

namespace orvex {

// The script has passed its last line while the program still wants input.
struct ReplayEnded {};
// A shot of the script could not be written.
struct ReplayShotFailed {
  std::string message;
};

// Headless devices on a virtual clock, with input and pictures from a
// script. Nothing sleeps; every read costs a fixed amount of virtual time.
class ReplayDevices final : public Devices {
 public:
  // `errors` is the program's standard error.
  ReplayDevices(const Script& script, std::FILE* log, std::FILE* console, std::FILE* errors = stderr)
      : script_(script), events_(&script.events), log_(log), console_(console), errors_(errors) {}

  // Makes `m` the machine that the script's first lines ask for: no mouse
  // driver for nomouse, a display that is not VGA for novga.
  void SetUpMachine(Machine& m) const;

  // Where to warn of keys typed into a full type-ahead buffer, each line
  // once, its message starting with `prefix`.
  void WarnTo(std::FILE* warnings, std::string prefix) {
    warnings_ = warnings;
    warningPrefix_ = std::move(prefix);
  }

  void MouseCall(Machine& m, Registers& r) override;
  bool KeyPressed(Machine& m) override;
  uint8_t ReadKey(Machine& m) override;
  void Delay(Machine& m, uint32_t ms) override;
  void Sound(Machine& m, uint16_t hz) override;
  void NoSound(Machine&) override {}
  uint32_t TimeOfDay(Machine& m) override;
  void ConsoleWrite(Machine& m, std::string_view text) override;
  void ClearTextScreen(Machine&) override {}
  bool CloseRequested(Machine& m) override;
  void QuietPoll(Machine& m) override;

  uint64_t now() const { return now_; }
  // The film is told of every moment at which the picture may change.
  void SetFilm(Film* film) { film_ = film; }
  // A shot is written only where `targets` allows it at its line.
  void SetOutputTargets(const OutputTargets* targets) { targets_ = targets; }
  void LogEvent(const std::string& text);

 private:
  // Applies every script line due at or before `until`, in order. Called
  // at every poll, where mostly nothing is due: one comparison then.
  void ApplyUntil(Machine& m, uint64_t until) {
    if (film_ != nullptr) film_->Observe(m, now_);
    if (until >= nextDue_) ApplyDue(m, until);
  }
  void ApplyDue(Machine& m, uint64_t until);
  [[gnu::noinline]] void MouseCallInFull(Machine& m, Registers& r);
  [[gnu::noinline]] bool CloseRequestedInFull(Machine& m);
  void Apply(Machine& m, const ScriptEvent& e);
  // An end signal or the loss of the display, as the desktop takes it.
  void ActOnEndFromOutside(Machine& m, const ScriptEvent& e);
  void EndIfPast() {
    if (now_ > script_.endTime) throw ReplayEnded{};
  }
  // Takes the next events of a script that is read as the run goes; false
  // when there are none.
  bool Refill();
  // Puts a key into the type-ahead buffer, warning once for each line
  // whose keys it drops.
  void PushKey(Machine& m, const ScriptEvent& e);

  const Script& script_;
  const ScriptEvents* events_;  // the script's, or the reader's latest
  std::FILE* log_;
  std::FILE* console_;
  std::FILE* errors_;
  uint64_t now_ = 0;
  std::size_t next_ = 0;
  // Never later than the time of line next_: past every time when none is
  // left, 0 until the first look at the script. ReadKey takes lines without
  // it, which only makes it early.
  uint64_t nextDue_ = 0;
  bool readToEnd_ = false;
  Film* film_ = nullptr;
  const OutputTargets* targets_ = nullptr;
  bool closePending_ = false;
  EndSignals signals_;
  // Lines applied so far, and as the last mouse read found them.
  uint64_t applied_ = 0, appliedAtRead_ = 0;
  std::FILE* warnings_ = nullptr;
  std::string warningPrefix_;
  uint64_t lastWarnedLine_ = 0;
};

}  // namespace orvex
