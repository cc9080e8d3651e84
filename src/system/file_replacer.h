#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace orvex {

// The folders a run has already rid of dead processes' files: a batch
// that writes many files into one folder looks through it once.
struct SweptFolders {
  std::set<std::string> dirs;
};

// Writes a file whole or not at all: the bytes go to a new file beside the
// named one (see TemporaryName), which takes its place, with the old one's
// owner, group and mode (never its set-ID bits), only once it is complete
// on disk. Until then, and after any failure, an old file of that name is
// untouched. Only a regular file is written: a directory, FIFO or device of
// that name is refused, nothing waits on it, and neither is a file another
// program writes under an exclusive lock (a recording of a session).
//
// Where the new file cannot be made or filled beside the old one (a folder
// the user may not write, a full disk), may not take its place (another
// user's file in a folder with the sticky bit), could not keep its owner,
// or would split its hard links, the old file is rewritten in place
// instead: its contents are kept in memory and written back if the write
// fails or is abandoned. That costs the guarantee against a crash in the
// middle of the write.
//
// Making a file also removes the new files that dead processes of this
// machine left in that folder (see RemoveStaleTemporaries).
class FileReplacer {
 public:
  FileReplacer() = default;
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;
  ~FileReplacer();  // an uncommitted write is undone

  // False when the file cannot be made: a missing directory, no right to
  // write there, or an existing file of that name that may not be written.
  // With `swept`, a folder in it is not looked through again.
  bool Create(const std::string& name, SweptFolders* swept = nullptr);
  // Adds `bytes` at the end; false when they could not all be written,
  // after which Commit fails.
  bool Write(std::span<const uint8_t> bytes);
  // Flushes to disk, closes and puts the file in place; false when any
  // step failed. The old file is then as it was, unless only the last step,
  // the sync of the folder, failed: the new file is in place but not known
  // to stay.
  bool Commit();
  bool Commit(std::span<const uint8_t> bytes) { return Write(bytes) && Commit(); }
  // Why the last step failed, as a person reads it.
  const std::string& error() const { return error_; }

 private:
  // Keeps why the write failed and returns false.
  bool SetError(int err);
  bool SetError(const std::string& why, int err);
  bool Undo();     // fails with errno's reason, unless a write gave one, and discards
  void Discard();  // the new file goes, or the old contents come back
  bool OpenInPlace();
  bool CommitInPlace();
  void RestoreInPlace();
  bool MoveInPlace();
  bool SwitchInPlace();
  void ForgetTemporary();  // the new file is gone or in place
  bool GiveOwner(const struct stat& old);

  std::string target_;
  std::string temp_;
  std::string error_;
  int fd_ = -1;
  int tempSlot_ = -1;  // where an end signal finds the new file
  bool inPlace_ = false;
  bool failed_ = false;       // a write fell short
  bool existing_ = false;     // the target was there when the write began
  std::vector<uint8_t> old_;  // the contents an in-place rewrite may restore
};

}  // namespace orvex
