#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

// The longest script line, in bytes, its line end not counted.
constexpr std::size_t kMaxScriptLine = 4096;

// One input or picture of a replay script, due at `time` (virtual ms).
// Small and plain, since a long script is read a batch at a time.
struct ScriptEvent {
  enum Kind : uint8_t { Move, Press, Release, Key, ExtendedKey, Break, Close, Signal, DisplayGone, Shot, View };
  uint64_t time;
  uint64_t line;  // 1-based line of the script it came from
  int32_t a = 0;  // x, button bit, key code or signal; a shot's or view's file, in its ScriptEvents
  int16_t b = 0;  // y
  Kind kind;
};

// Events in order, with the file names of their shots and views.
class ScriptEvents {
 public:
  std::size_t size() const { return list_.size(); }
  bool empty() const { return list_.empty(); }
  const ScriptEvent& operator[](std::size_t i) const { return list_[i]; }
  std::vector<ScriptEvent>::const_iterator begin() const { return list_.begin(); }
  std::vector<ScriptEvent>::const_iterator end() const { return list_.end(); }
  // The file a shot or view writes.
  const std::string& File(const ScriptEvent& e) const { return files_[static_cast<std::size_t>(e.a)]; }

  void Add(ScriptEvent::Kind kind, uint64_t time, uint64_t line, int a = 0, int b = 0) {
    list_.push_back(ScriptEvent{time, line, a, static_cast<int16_t>(b), kind});
  }
  void AddFile(ScriptEvent::Kind kind, uint64_t time, uint64_t line, std::string file) {
    Add(kind, time, line, static_cast<int>(files_.size()));
    files_.push_back(std::move(file));
  }
  void clear() {
    list_.clear();
    files_.clear();
  }
  void reserve(std::size_t n) { list_.reserve(n); }
  void swap(ScriptEvents& other) noexcept {
    list_.swap(other.list_);
    files_.swap(other.files_);
  }

 private:
  std::vector<ScriptEvent> list_;
  std::vector<std::string> files_;
};

class ScriptReader;

struct Script {
  bool noMouse = false;
  bool noVga = false;
  uint32_t clock = 0;  // the time of day at virtual time 0, ms since midnight
  // In order of time, then of the file. With `more`, only the next few:
  // `more` hands out the following ones as the run uses them up.
  ScriptEvents events;
  uint64_t endTime = 0;
  ScriptReader* more = nullptr;
};

// What a script read line by line carries from one line to the next.
struct ScriptParse {
  uint64_t line = 0;  // lines read so far
  uint64_t now = 0;   // the sum of the waits so far
  bool pastFirstLines = false;
  bool clockSet = false;
  bool noMouse = false;
  bool noVga = false;
  uint32_t clock = 0;
};

// Parses the next line of a script, without its '\n'. Appends its events to
// `out`; on a bad line returns false and sets `error` to a message that
// names the line.
bool ParseScriptLine(ScriptParse& p, std::string_view line, ScriptEvents& out, std::string& error);

}  // namespace orvex
