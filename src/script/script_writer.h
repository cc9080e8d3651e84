#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/mouse_driver.h"
#include "machine/outside_request.h"

namespace orvex {

struct Machine;

// The status of a session whose recording is not whole.
constexpr int kRecordingIncomplete = 74;

// Writes what the program is given, as a replay script that gives it again:
// each change of the pointer, the buttons and the keyboard, each use of the
// window's close box, each end signal and the loss of the display, at the
// virtual instant at which the program first met it. Virtual time runs as it
// does in the replay: 1 ms for each mouse read and each keyboard test, and
// the length of each delay; the time of day is the clock the script starts
// with plus the virtual time.
//
// The script is written as the session goes: whole lines only, at least once
// a second and whenever the program waits for input, so that a recording cut
// off at any moment replays up to where it ends. A write that fails (a full
// disk, a file-size limit) stops the recording: the file is cut back to its
// last whole line, `errors` is told once, and the session goes on.
//
// The program's thread writes; a watch that ends a program no longer
// answering writes the end from its own thread (EndFromAnotherThread).
// Each call holds the writer's lock, so the two never write at once.
class ScriptWriter {
 public:
  // Takes `fd`, open for writing at the start of a regular file, known as
  // `name` in messages; `arguments` are those the program was given. The
  // clock starts at `clock` (ms since midnight), the local time by default.
  ScriptWriter(int fd, std::string name, const std::vector<std::string>& arguments, std::FILE* errors,
               std::optional<uint32_t> clock = std::nullopt);
  ~ScriptWriter();  // closes the file
  ScriptWriter(const ScriptWriter&) = delete;
  ScriptWriter& operator=(const ScriptWriter&) = delete;

  uint64_t now() const;
  void Advance(uint64_t ms);
  // Milliseconds since midnight at the present virtual instant.
  uint32_t TimeOfDay() const;

  // Writes how the pointer and the buttons changed since they were last
  // written or set by the program.
  void WritePointerChange(const MouseDriver& d);
  void WritePointerChange(const Machine& m);
  // The program itself put the pointer and the buttons as `d` has them (a
  // driver call other than a read): no input, so nothing is written.
  void PointerSetByProgram(const MouseDriver& d);
  void Key(uint8_t code);
  void ExtendedKey(uint8_t scanCode);
  void Break();
  // The program takes a close: the window's, or that a signal asked for.
  void Close();
  // An end signal as the window takes it. One that asks to close is
  // written when the program takes that close, at that instant, as the
  // close box is; one that ends the program at once, now.
  void Signal(int signal);
  void DisplayGone();
  // The last lines: the time of the last read and how the program ended.
  // Returns the status to end with: `status`, or kRecordingIncomplete when
  // the recording could not be written whole.
  int End(int status);
  // Writes what is pending when a second has passed since the last write, or
  // at once with `now`.
  void Flush(bool now = false);
  // From another thread, for a program whose own thread no longer answers
  // and may be stuck anywhere: writes `signals` (as Signal does) and the
  // end, and returns End's status. The process is to end right after: the
  // writer stays locked, and the program's thread, should it come back,
  // waits in it. A program's thread held inside the writer for
  // kAnotherThreadWaits (a write that does not return) leaves the recording
  // as it is, and the status is kRecordingIncomplete.
  int EndFromAnotherThread(std::span<const int> signals, int status);
  static constexpr std::chrono::milliseconds kAnotherThreadWaits{1000};

 private:
  // A wait line up to `time`, after the typed text before it.
  void WaitUntil(uint64_t time);
  void AddLine(const std::string& line);
  // The typed text so far as a type line.
  void EndTypedText();
  void SignalLine(int signal);
  // What WritePointerChange, PointerSetByProgram, Signal, End and Flush do,
  // with the lock held.
  void WritePointer(const MouseDriver& d);
  void KeepPointer(const MouseDriver& d);
  void WriteSignal(int signal);
  int WriteEnd(int status);
  void WriteIfDue(bool now);
  void Write();
  // Stops at a failed write of `error`, `whole` bytes of the file being
  // whole lines.
  void Stop(int error, uint64_t whole);

  mutable std::timed_mutex mutex_;
  int fd_;
  std::string name_;
  std::FILE* errors_;
  uint64_t size_ = 0;  // bytes written, all whole lines
  std::string pending_;
  std::chrono::steady_clock::time_point lastFlush_;
  uint64_t now_ = 0;
  uint64_t written_ = 0;  // the virtual time the script has reached
  uint32_t clock_ = 0;    // the time of day at virtual time 0
  int x_ = -1, y_ = -1;   // the pointer and buttons last written or accepted
  uint16_t buttons_ = 0;
  std::string text_;  // typed text not yet written, all at `written_`
  EndSignals signals_;
  int closingSignal_ = 0;  // the signal whose close is not yet taken, or 0
  bool failed_ = false;
};

}  // namespace orvex
