#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/script.h"

namespace orvex {

constexpr std::size_t kScriptBuffer = 64 * 1024;
constexpr uint64_t kMaxSpooledScript = uint64_t{1} << 30;
// The events of a script's first lines that its check keeps for the run,
// so that a script of ordinary length is read only once.
constexpr std::size_t kKeptEvents = std::size_t{1} << 14;  // 384 KiB

// A script file read as the run goes, so that memory does not grow with
// its length: the whole file is checked first, keeping the events of its
// first lines, then what lies beyond them is read again, a few at a time.
class ScriptReader {
 public:
  ScriptReader() = default;
  ScriptReader(const ScriptReader&) = delete;
  ScriptReader& operator=(const ScriptReader&) = delete;
  ~ScriptReader();

  // Opens `path` without waiting on it: only a readable regular file is a
  // script. Returns false and sets `error` otherwise.
  bool Open(const std::string& path, std::string& error);
  // Takes the script from standard input: a regular file as it is,
  // anything else (a pipe, a terminal) read to its end first into a
  // temporary file, at most kMaxSpooledScript bytes; reading stops early at
  // a line too long, which the check then names.
  bool OpenStandardInput(std::string& error);
  // Takes the script from `text`, copied into a temporary file as standard
  // input is, so that it is read as any script file is.
  bool OpenText(std::string_view text, std::string& error);

  // Asked of the file of each shot and view as the check reads its line:
  // false, with `why` set, makes it a bad line.
  using ShotFileCheck = std::function<bool(const std::string& file, uint64_t line, std::string& why)>;

  // Reads the whole file once. Fills in everything of `script` but its
  // events and makes `script.more` this reader; false, with `error` naming
  // the line, on the first bad line.
  bool Check(Script& script, std::string& error, const ShotFileCheck& checkShotFile = nullptr);

  // The next events of the file (none at its end), kept until the next
  // call. Throws ScriptReadFailed when the file no longer reads as it did.
  const ScriptEvents& Refill();

 private:
  // The next line of the file without its '\n', valid until the next call;
  // one longer than a script line may be is cut just past that length.
  // `end` tells that there was none left.
  bool NextLine(std::string_view& line, bool& end, std::string& error) {
    // Most lines lie whole in the buffer.
    const char* begin = buffer_.get() + at_;
    const void* newline = at_ < filled_ ? std::memchr(begin, '\n', filled_ - at_) : nullptr;
    if (newline == nullptr) return NextLineAcross(line, end, error);
    std::size_t length = static_cast<std::size_t>(static_cast<const char*>(newline) - begin);
    at_ += length + 1;
    line = std::string_view(begin, length);
    end = false;
    return true;
  }
  // NextLine where the line is not whole in the buffer.
  bool NextLineAcross(std::string_view& line, bool& end, std::string& error);
  uint64_t Consumed() const { return bufferAt_ + at_; }  // bytes of the file taken so far
  // Back to the top of the file.
  bool Rewind(std::string& error);
  // Opens a new temporary file, gone once closed, for a copy of the script.
  bool OpenCopy(std::string& error);

  int fd_ = -1;
  ScriptParse parse_;
  uint64_t checkedEnd_ = 0;
  bool done_ = false;
  std::unique_ptr<char[]> buffer_;  // kScriptBuffer bytes, left unfilled until read
  std::size_t at_ = 0, filled_ = 0;
  uint64_t bufferAt_ = 0;  // where in the file the buffer starts
  std::string partial_;    // a line cut by the end of the buffer
  ScriptEvents events_;
  ScriptEvents kept_;
  bool keptAll_ = false, keptHandedOut_ = false;
  // Where the lines beyond the kept ones start, and the parse there.
  uint64_t resumeAt_ = 0;
  ScriptParse resumeParse_;
};

// The script file changed or failed to read after its check.
struct ScriptReadFailed {
  std::string message;
};

// Reads a whole script given as text through a ScriptReader, with all its
// events in `script.events` (and no `more`): the script of a test, a
// benchmark or a fuzzer, read as orvex-replay reads its file.
bool ReadScriptText(std::string_view text, Script& script, std::string& error);

}  // namespace orvex
