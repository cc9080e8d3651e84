#pragma once
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace orvex {

// An existing regular file, open for reading only: a read-only sprite is
// still a sprite, and a directory, pipe or device is no sprite file.
class FileReader {
 public:
  FileReader() = default;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader();

  bool Open(const std::string& name);
  // Reads until `into` is full or the file ends; `got` counts the bytes.
  // False on an I/O error.
  bool Read(std::span<uint8_t> into, std::size_t& got);
  // 0, or the I/O error number of a failed close.
  int Close();

 private:
  int fd_ = -1;
};

// Writes a file whole or not at all: the bytes go to a new file beside the
// named one, which takes its place only once it is complete on disk. Until
// then, and after any failure, an old file of that name is untouched.
//
// Where no new file can be made beside a writable old one (a folder the
// user may not write), or the new one may not take its place (another
// user's file in a folder with the sticky bit), the old file is rewritten
// in place instead: its
// contents are kept in memory and written back if the write fails. That
// costs the guarantee against a crash or kill in the middle of the write,
// which can leave the file part new, part old.
//
// Making a file also removes the new files that dead processes left beside
// their targets in that folder (see RemoveStaleTemporaries).
// The folders a run has already rid of dead processes' files: a batch
// that writes many files into one folder looks through it once.
struct SweptFolders {
  std::set<std::string> dirs;
};

class FileReplacer {
 public:
  FileReplacer() = default;
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;
  ~FileReplacer();  // an uncommitted new file is removed

  // False when the file cannot be made: a missing directory, no right to
  // write there, or an existing file of that name that may not be written.
  // With `swept`, a folder in it is not looked through again.
  bool Create(const std::string& name, SweptFolders* swept = nullptr);
  // Writes, flushes to disk, closes and renames; false when any step failed.
  bool Commit(std::span<const uint8_t> bytes);

 private:
  void Discard();
  bool OpenInPlace();
  bool CommitInPlace(std::span<const uint8_t> bytes);

  std::string target_;
  std::string temp_;
  int fd_ = -1;
  bool inPlace_ = false;
  bool existing_ = false;  // the target was there when the save began
  std::vector<uint8_t> old_;  // the contents an in-place rewrite may restore
};

// Removes from `dir` the files named TARGET~PID-N, TARGET a sprite file or
// PNG, that FileReplacer made in a process PID that no longer runs. Those
// of running processes stay: they may be in the middle of a save.
void RemoveStaleTemporaries(const std::string& dir);

// A heap block of `size` zero bytes for one load, save or prompt; the
// fatal heap stop when there is no room.
class HeapBlock {
 public:
  explicit HeapBlock(std::size_t size);
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;

  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// The I/O error number the program reports for a system error code.
int IoErrorNumber(int err);

}  // namespace orvex
