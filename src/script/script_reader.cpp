/*
 * Feeds a replay script to its run in two passes over one seekable file. Each way of opening
 * leaves that file in `fd_` and allocates `buffer_`; Check must follow, and then Refill until it
 * returns no events. Check parses every line and stores the events of the first ones in `kept_`,
 * together with the offset and parse state at which keeping stopped. Refill hands out `kept_`
 * first and then parses on from there. Both passes take their lines through NextLine, so they
 * share the buffer position and `parse_`, which must be reset together.
 */
#include "script/script_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>

#include "system/fd_io.h"
#include "system/regular_file.h"

namespace orvex {
namespace {

// Events handed out at a time; a line may add a few thousand more.
constexpr std::size_t kRefillEvents = 1024;

// Asks `check` of the shots and views among `events` from `from` on, the
// events of the line just read.
bool CheckShotFiles(const ScriptEvents& events, std::size_t from, const ScriptReader::ShotFileCheck& check,
                    std::string& error) {
  for (std::size_t i = from; i < events.size(); ++i) {
    const ScriptEvent& e = events[i];
    std::string why;
    // The kind is tested first because `a` is a file index only in shots and views; in a move it
    // is x, and File would index with that.
    if ((e.kind == ScriptEvent::Shot || e.kind == ScriptEvent::View) && !check(events.File(e), e.line, why)) {
      error = "line " + std::to_string(e.line) + ": " + why;
      return false;
    }
  }
  return true;
}

}  // namespace

ScriptReader::~ScriptReader() {
  if (fd_ >= 0) close(fd_);
}

bool ScriptReader::Open(const std::string& path, std::string& error) {
  OpenedFile f = OpenRegularFile(path, O_RDONLY);
  fd_ = f.fd;
  if (fd_ < 0) {
    error = f.error == EISDIR            ? "is a directory, not a script"
            : f.error == kNotRegularFile ? "is not a regular file"
                                         : std::strerror(f.error);
    return false;
  }
  // A plain new char[] leaves the bytes unset, where make_unique would zero all 64 KiB.
  buffer_.reset(new char[kScriptBuffer]);
  return true;
}

bool ScriptReader::OpenStandardInput(std::string& error) {
  struct stat st {};
  if (fstat(STDIN_FILENO, &st) != 0) {
    error = std::strerror(errno);
    return false;
  }
  buffer_.reset(new char[kScriptBuffer]);
  if (S_ISREG(st.st_mode)) {
    // The duplicate shares its offset with standard input, so Rewind in Check starts at the top of
    // the file wherever standard input stood.
    fd_ = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) error = std::strerror(errno);
    return fd_ >= 0;
  }
  if (!OpenCopy(error)) return false;
  uint64_t total = 0;
  std::size_t lineLength = 0;
  bool longLine = false;
  while (!longLine) {
    ssize_t n = read(STDIN_FILENO, buffer_.get(), kScriptBuffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    for (ssize_t i = 0; i < n && !longLine; ++i) {
      lineLength = buffer_[static_cast<std::size_t>(i)] == '\n' ? 0 : lineLength + 1;
      // The one byte over the limit is for a '\r': 4096 bytes and a '\r' make 4097 and pass, 4098
      // stop the copy. The loop ends only after this chunk is written, so Check still meets the
      // long line.
      longLine = lineLength > kMaxScriptLine + 1;
    }
    total += static_cast<uint64_t>(n);
    // Tested before the write, so the copy never grows past the limit.
    if (total > kMaxSpooledScript) {
      error = "longer than " + std::to_string(kMaxSpooledScript >> 30) + " GiB";
      return false;
    }
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(buffer_.get()), static_cast<std::size_t>(n));
    if (!WriteAll(fd_, bytes)) {
      error = "no room for a copy of it: " + std::string(std::strerror(errno));
      return false;
    }
  }
  return true;
}

bool ScriptReader::OpenText(std::string_view text, std::string& error) {
  buffer_.reset(new char[kScriptBuffer]);
  if (!OpenCopy(error)) return false;
  if (!WriteAll(fd_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()))) {
    error = "no room for a copy of it: " + std::string(std::strerror(errno));
    return false;
  }
  return true;
}

bool ScriptReader::OpenCopy(std::string& error) {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = dir != nullptr && *dir != '\0' ? dir : "/tmp";
  fd_ = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    // Reached where the folder's file system has no O_TMPFILE, for one. mkostemp puts the real
    // name into `name`, and unlinking it at once leaves the file reachable only through `fd_`.
    std::string name = folder + "/orvex-replay-XXXXXX";
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ >= 0) unlink(name.c_str());
  }
  if (fd_ < 0) {
    error = "no room for a copy of it in " + folder + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Gathers a line in `partial_` over as many reads as it takes: with "wai" at the buffer's end and
// "t 5\n" in the next read, the line is "wait 5". A last line without '\n' is returned as a line,
// and the call after it reports the end.
bool ScriptReader::NextLineAcross(std::string_view& line, bool& end, std::string& error) {
  partial_.clear();
  end = false;
  for (;;) {
    if (at_ == filled_) {
      ssize_t n = read(fd_, buffer_.get(), kScriptBuffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = std::strerror(errno);
        return false;
      }
      // The old buffer is used up here, so its whole length moves the file position on; Consumed
      // relies on this.
      bufferAt_ += filled_;
      at_ = 0;
      filled_ = static_cast<std::size_t>(n);
      if (n == 0) {
        end = partial_.empty();
        line = partial_;
        return true;
      }
    }
    const char* begin = buffer_.get() + at_;
    const char* newline = static_cast<const char*>(std::memchr(begin, '\n', filled_ - at_));
    std::size_t length = newline != nullptr ? static_cast<std::size_t>(newline - begin) : filled_ - at_;
    at_ += length + (newline != nullptr ? 1 : 0);
    if (newline != nullptr && partial_.empty()) {
      line = std::string_view(begin, length);
      return true;
    }
    // Room for the longest line, its '\r' and one byte more to show it is too long.
    std::size_t room = kMaxScriptLine + 2 - partial_.size();
    // `room` is at least 1, since the loop goes on only while `partial_` holds at most 4097 bytes.
    // With 4000 held, 98 more fit, and 4098 are too many even after a '\r' is dropped.
    partial_.append(begin, std::min(length, room));
    if (newline != nullptr || partial_.size() > kMaxScriptLine + 1) {
      line = partial_;
      return true;
    }
  }
}

bool ScriptReader::Rewind(std::string& error) {
  if (lseek(fd_, 0, SEEK_SET) != 0) {
    error = std::strerror(errno);
    return false;
  }
  at_ = filled_ = 0;
  bufferAt_ = 0;
  parse_ = ScriptParse{};
  done_ = false;
  return true;
}

bool ScriptReader::Check(Script& script, std::string& error, const ShotFileCheck& checkShotFile) {
  if (!Rewind(error)) return false;
  ScriptEvents scratch;
  kept_.clear();
  // Room for as many events as the file can hold (a click line of 10
  // bytes gives 3), so that the events are never moved as they grow.
  struct stat st {};
  // Only a hint: if fstat fails, 16 places are reserved and the vector grows as needed.
  uint64_t bytes = fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  kept_.reserve(static_cast<std::size_t>(std::min<uint64_t>(kKeptEvents + 16, bytes / 3 + 16)));
  bool keeping = true;
  // Runs between lines, so a line's events are never split between `kept_` and the second pass,
  // and `kept_` may exceed the limit by part of one line's events. The parse state is copied
  // because the check itself reads on with `parse_`.
  auto stopKeepingWhenFull = [&] {
    if (!keeping || kept_.size() < kKeptEvents) return;
    keeping = false;
    resumeAt_ = Consumed();
    resumeParse_ = parse_;
  };
  for (;;) {
    std::string_view line;
    bool end = false;
    if (!NextLine(line, end, error)) {
      // ParseScriptLine counts a line only once it is given one, so the line that failed to read
      // is one further.
      error = "line " + std::to_string(parse_.line + 1) + ": " + error;
      return false;
    }
    if (end) break;
    scratch.clear();
    ScriptEvents& into = keeping ? kept_ : scratch;
    const std::size_t before = into.size();
    if (!ParseScriptLine(parse_, line, into, error)) return false;
    if (checkShotFile && !CheckShotFiles(into, before, checkShotFile, error)) return false;
    stopKeepingWhenFull();
  }
  script = Script{};
  script.noMouse = parse_.noMouse;
  script.noVga = parse_.noVga;
  script.clock = parse_.clock;
  script.endTime = checkedEnd_ = parse_.now;
  script.more = this;
  keptAll_ = keeping;
  keptHandedOut_ = false;
  if (keptAll_) {
    // With everything kept, Refill gives one batch and then none, without touching the file again.
    done_ = true;
    return true;
  }
  // The run reads on from the first line that was not kept.
  if (lseek(fd_, static_cast<off_t>(resumeAt_), SEEK_SET) < 0) {
    error = std::strerror(errno);
    return false;
  }
  at_ = filled_ = 0;
  bufferAt_ = resumeAt_;
  parse_ = resumeParse_;
  done_ = false;
  return true;
}

// An empty batch means the end: lines without events, such as waits and comments, do not stop the
// loop, and `kept_` is empty only if the whole script has no events.
const ScriptEvents& ScriptReader::Refill() {
  ScriptEvents& events = events_;
  events.clear();
  if (!keptHandedOut_) {
    keptHandedOut_ = true;
    events.swap(kept_);
    // The temporary takes the storage `events_` had before the swap and frees it.
    ScriptEvents().swap(kept_);
    return events;
  }
  std::string error;
  while (!done_ && events.size() < kRefillEvents) {
    std::string_view line;
    bool end = false;
    if (!NextLine(line, end, error)) throw ScriptReadFailed{"cannot read the script any more: " + error};
    if (end) {
      done_ = true;
      // Check has already given this time out as `script.endTime`.
      if (parse_.now != checkedEnd_) throw ScriptReadFailed{"the script changed while it ran"};
      break;
    }
    if (!ParseScriptLine(parse_, line, events, error))
      throw ScriptReadFailed{"the script changed while it ran: " + error};
  }
  return events;
}

bool ReadScriptText(std::string_view text, Script& script, std::string& error) {
  ScriptReader reader;
  if (!reader.OpenText(text, error) || !reader.Check(script, error)) return false;
  ScriptEvents all;
  for (;;) {
    const ScriptEvents& events = reader.Refill();
    if (events.empty()) break;
    for (const ScriptEvent& e : events) {
      // A file index counts within its own batch, so AddFile numbers it anew: index 0 of a later
      // batch becomes 5 if `all` holds five files.
      if (e.kind == ScriptEvent::Shot || e.kind == ScriptEvent::View)
        all.AddFile(e.kind, e.time, e.line, events.File(e));
      else
        all.Add(e.kind, e.time, e.line, e.a, e.b);
    }
  }
  script.events.swap(all);
  // The reader is local and ends with this call, so the pointer Check set must not outlive it.
  script.more = nullptr;
  return true;
}

}  // namespace orvex
