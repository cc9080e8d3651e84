/*
 * Turns the events of a session into lines of a replay script and writes them to a file
 * descriptor. An event that is written first brings the script up to now_ with a wait line, then
 * adds its own line to pending_; typed characters gather in text_ until something ends them.
 * WriteIfDue sends both to the file. Public methods used during the session take the mutex, and
 * the private helpers expect it held. The mutex is not recursive, so a helper that called a
 * locking method would wait for itself.
 */
#include "script/script_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <span>
#include <string_view>
#include <utility>

#include "machine/cp437.h"
#include "machine/machine.h"
#include "machine/outside_request.h"
#include "script/script_words.h"
#include "system/fd_io.h"
#include "system/local_clock.h"
#include "system/version.h"

namespace orvex {
namespace {

constexpr uint32_t kDay = 86'400'000;

// An argument stays bare when it is not empty, has only bytes above 32 and holds no quote or
// backslash. Otherwise it goes in single quotes, and a quote inside closes them, stands escaped
// and opens them again: it's becomes 'it'\''s'. An empty argument becomes ''.
std::string Quoted(const std::string& arg) {
  bool plain = !arg.empty();
  for (char c : arg)
    plain = plain && static_cast<unsigned char>(c) > 32 && std::string_view("'\"\\").find(c) == std::string_view::npos;
  if (plain) return arg;
  std::string q = "'";
  for (char c : arg) {
    if (static_cast<unsigned char>(c) < 32) c = '?';  // the comment stays one line
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return q + "'";
}

}  // namespace

ScriptWriter::ScriptWriter(int fd, std::string name, const std::vector<std::string>& arguments, std::FILE* errors,
                           std::optional<uint32_t> clock)
    : fd_(fd), name_(std::move(name)), errors_(errors), lastFlush_(std::chrono::steady_clock::now()) {
  // The first pointer change is measured against the position of a fresh MouseDriver, not against
  // the -1 of the member initialisers.
  MouseDriver reset;
  x_ = reset.x;
  y_ = reset.y;

  std::tm local{};
  // Called even when a clock is given, because the date in the heading comes from local.
  clock_ = LocalTimeOfDay(&local);
  if (clock) clock_ = *clock;

  char date[64];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S %z", &local);
  std::string args;
  for (const std::string& a : arguments) args += " " + Quoted(a);
  AddLine(std::string("# ORVEX ") + ORVEX_VERSION + " session, recorded " + date);
  AddLine("# arguments:" + (args.empty() ? std::string(" none") : args));
  AddLine("# replay it with: orvex-replay FILE" + args);
  AddLine("clock " + ClockWord(clock_));
  WriteIfDue(true);
}

// Takes no lock, so no other call may still be running in the writer.
ScriptWriter::~ScriptWriter() {
  WriteIfDue(true);
  close(fd_);
}

uint64_t ScriptWriter::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void ScriptWriter::Advance(uint64_t ms) {
  std::lock_guard lock(mutex_);
  now_ += ms;
}

uint32_t ScriptWriter::TimeOfDay() const {
  std::lock_guard lock(mutex_);
  // The sum is made in 64 bits and wraps at midnight: a clock of 86,399,000 and 2,500 ms of
  // virtual time give 1,500.
  return static_cast<uint32_t>((clock_ + now_) % kDay);
}

void ScriptWriter::AddLine(const std::string& line) {
  pending_ += line;
  pending_ += '\n';
}

void ScriptWriter::EndTypedText() {
  if (text_.empty()) return;
  AddLine("type " + text_);
  text_.clear();
}

// Writes the difference from the time already reached: with written_ at 100, a time of 350 gives
// "wait 250". Typed text goes out first because it belongs to the earlier instant. When no time
// has passed nothing happens, so keys typed at one instant can share a type line.
void ScriptWriter::WaitUntil(uint64_t time) {
  if (time <= written_) return;
  EndTypedText();
  AddLine("wait " + std::to_string(time - written_));
  written_ = time;
}

void ScriptWriter::WritePointerChange(const Machine& m) { WritePointerChange(m.mouse); }

void ScriptWriter::WritePointerChange(const MouseDriver& d) {
  std::lock_guard lock(mutex_);
  WritePointer(d);
}

void ScriptWriter::WritePointer(const MouseDriver& d) {
  if (d.x == x_ && d.y == y_ && d.buttons == buttons_) return;
  WaitUntil(now_);
  // WaitUntil leaves the text alone when no time has passed, so it is ended here to stay ahead of
  // the pointer lines.
  EndTypedText();
  // Script positions count from 1, with x halved: x 160 and y 100 give "move 81 101".
  if (d.x != x_ || d.y != y_) AddLine("move " + std::to_string(d.x / 2 + 1) + " " + std::to_string(d.y + 1));
  // Each changed bit gets its own line, after any move. Going from buttons 1 to 2 writes "release
  // left", then "press right".
  for (int bit = 0; bit < 3; ++bit) {
    bool was = (buttons_ >> bit & 1) != 0, is = (d.buttons >> bit & 1) != 0;
    if (was != is) AddLine(std::string(is ? "press " : "release ") + std::string(ButtonWord(bit)));
  }
  KeepPointer(d);
}

void ScriptWriter::PointerSetByProgram(const MouseDriver& d) {
  std::lock_guard lock(mutex_);
  KeepPointer(d);
}

// Sets the state the next WritePointer compares with, so a position the program set itself is not
// later written as input.
void ScriptWriter::KeepPointer(const MouseDriver& d) {
  x_ = d.x;
  y_ = d.y;
  buttons_ = d.buttons;
}

void ScriptWriter::Key(uint8_t code) {
  std::lock_guard lock(mutex_);
  WaitUntil(now_);
  if (code >= 32) {
    text_ += Cp437CharToUtf8(code);
    return;
  }
  // Control codes cannot go in a type line, so each gets a key line. One without a word, such as
  // 28, is written as "key code 28".
  EndTypedText();
  std::string_view name = KeyWordOf(code, false);
  AddLine(!name.empty() ? "key " + std::string(name) : "key code " + std::to_string(code));
}

void ScriptWriter::ExtendedKey(uint8_t scanCode) {
  std::lock_guard lock(mutex_);
  WaitUntil(now_);
  EndTypedText();
  std::string_view name = KeyWordOf(scanCode, true);
  AddLine(!name.empty() ? "key " + std::string(name) : "key scan " + std::to_string(scanCode));
}

void ScriptWriter::Break() {
  std::lock_guard lock(mutex_);
  WaitUntil(now_);
  EndTypedText();
  AddLine("key " + std::string(kBreakWord));
}

void ScriptWriter::Close() {
  std::lock_guard lock(mutex_);
  WaitUntil(now_);
  EndTypedText();
  // A close that a signal asked for is written as that signal instead of "close". The exchange
  // clears it, so the next close is an ordinary one again.
  if (closingSignal_ != 0)
    SignalLine(std::exchange(closingSignal_, 0));
  else
    AddLine("close");
}

void ScriptWriter::SignalLine(int signal) { AddLine("signal " + std::string(SignalWord(signal))); }

void ScriptWriter::Signal(int signal) {
  std::lock_guard lock(mutex_);
  WriteSignal(signal);
}

void ScriptWriter::WriteSignal(int signal) {
  // Taken while the window is open, as the desktop takes them.
  if (signals_.Receive(signal, true) == OutsideAction::AskToClose) {
    // Only remembered here, with no wait line, since its time in the script is when Close takes
    // it.
    closingSignal_ = signal;
    return;
  }
  WaitUntil(now_);
  EndTypedText();
  // A close asked for and not taken: the replay counts its signal first.
  if (closingSignal_ != 0) SignalLine(std::exchange(closingSignal_, 0));
  SignalLine(signal);
}

void ScriptWriter::DisplayGone() {
  std::lock_guard lock(mutex_);
  WaitUntil(now_);
  EndTypedText();
  AddLine("display gone");
}

int ScriptWriter::End(int status) {
  std::lock_guard lock(mutex_);
  return WriteEnd(status);
}

int ScriptWriter::WriteEnd(int status) {
  WaitUntil(now_);
  EndTypedText();
  AddLine("# the program ended with status " + std::to_string(status));
  // Must come before failed_ is read, as this last write may be the one that fails.
  WriteIfDue(true);
  return failed_ ? kRecordingIncomplete : status;
}

int ScriptWriter::EndFromAnotherThread(std::span<const int> signals, int status) {
  // Never unlocked: the process ends before the program's thread writes again.
  if (!mutex_.try_lock_for(kAnotherThreadWaits)) return kRecordingIncomplete;
  // The helpers are used because this thread already holds the lock, which Signal and End would
  // try to take again.
  for (int signal : signals) WriteSignal(signal);
  return WriteEnd(status);
}

void ScriptWriter::Flush(bool now) {
  std::lock_guard lock(mutex_);
  WriteIfDue(now);
}

void ScriptWriter::WriteIfDue(bool now) {
  // Most calls find nothing to write: they read no clock, which in a
  // browser is a call out of the program.
  if (pending_.empty() && text_.empty()) return;
  auto t = std::chrono::steady_clock::now();
  // Within a second of the last write, lines and text stay in memory unless now is set.
  if (!now && t - lastFlush_ < std::chrono::seconds(1)) return;
  lastFlush_ = t;
  // Typed text waits for its line to end unless it is time to write.
  EndTypedText();
  Write();
}

void ScriptWriter::Write() {
  if (failed_ || pending_.empty()) return;
  std::size_t done = 0;
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(pending_.data()), pending_.size());
  if (!WriteAll(fd_, bytes, done)) {
    // The lines that went out whole stay; the rest would be a cut line.
    std::size_t last = done == 0 ? std::string::npos : pending_.rfind('\n', done - 1);
    // The file is to keep what earlier writes put there plus the whole lines of this one. With
    // size_ 100, pending_ "wait 5\nclose\n" and 9 bytes out, the last newline written is at index
    // 6, so 107 bytes stay. The check for done of 0 keeps done - 1 from wrapping round.
    Stop(errno, size_ + (last == std::string::npos ? 0 : last + 1));
  }
  size_ += done;
  pending_.clear();
}

// The write's error comes in as a number because ftruncate may change errno, which the second
// message then reports for the cut itself.
void ScriptWriter::Stop(int error, uint64_t whole) {
  failed_ = true;
  std::string message = "orvex: cannot write the recording " + name_ + ": " + std::strerror(error);
  if (ftruncate(fd_, static_cast<off_t>(whole)) == 0)
    message += "; recording stopped, the file ends at its last whole line\n";
  else
    message += "; recording stopped, its last line cut: " + std::string(std::strerror(errno)) + "\n";
  std::fwrite(message.data(), 1, message.size(), errors_);
  std::fflush(errors_);
}

}  // namespace orvex
