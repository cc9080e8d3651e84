#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace orvex {

// Reads and writes that finish what they start: a call a signal cut short
// is made again, and a short count goes on where it stopped.

// Reads until `into` is full or the file ends; `got` counts the bytes.
// False, with errno, on an I/O error.
bool ReadAll(int fd, std::span<uint8_t> into, std::size_t& got);

// Writes all of `bytes`. False, with errno, when they could not all be
// written (EIO for a write that takes nothing); `written` counts the bytes
// that went out.
bool WriteAll(int fd, std::span<const uint8_t> bytes, std::size_t& written);
inline bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  std::size_t written = 0;
  return WriteAll(fd, bytes, written);
}

// A write past a file-size limit (SIGXFSZ) or to a reader that went away
// (SIGPIPE) fails as a write, reported like a full disk, instead of ending
// the program with unsaved work. Every program calls this first.
void FailWritesInsteadOfSignals();

// Syncs the folder `dir`, so that a name made or changed in it stays;
// 0, or the error. A folder that cannot be opened, or a file system that
// cannot sync folders, has nothing to sync.
int SyncFolder(const std::string& dir);

}  // namespace orvex
