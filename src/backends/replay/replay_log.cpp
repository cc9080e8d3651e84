/*
 * Buffers the log's text in a stdio stream whose flushes pass through WriteToFile into
 * RunOutputFile. Open must succeed before Close, and Close flushes through fclose before it
 * commits, so the buffered tail is part of what is put in place.
 */
#include "backends/replay/replay_log.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>

namespace orvex {
namespace {

ssize_t WriteToFile(void* file, const char* bytes, std::size_t size) {
  std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes), size);
  return static_cast<RunOutputFile*>(file)->Write(data) ? static_cast<ssize_t>(size) : -1;
}
constexpr cookie_io_functions_t kIntoFile{nullptr, WriteToFile, nullptr, nullptr};

}  // namespace

ReplayLog::~ReplayLog() {
  // Runs before the members are destroyed, so the last flush still finds `file_` alive.
  if (stream_ != nullptr) std::fclose(stream_);
}

// The file's own reason, else `err`'s.
std::string ReplayLog::Failure(int err) const {
  return "cannot write the log " + path_ + ": " + (file_.error().empty() ? std::strerror(err) : file_.error());
}

bool ReplayLog::Open(const std::string& path, std::string& error) {
  path_ = path;
  if (!file_.Create(path) || (stream_ = fopencookie(&file_, "w", kIntoFile)) == nullptr) {
    error = Failure(errno);
    return false;
  }
  return true;
}

bool ReplayLog::Close(std::string& error) {
  // Cleared before fclose, so the destructor does not close the stream again, even when Close
  // fails.
  std::FILE* stream = stream_;
  stream_ = nullptr;
  if (std::fclose(stream) == 0 && file_.Commit()) return true;
  error = Failure(EIO);
  return false;
}

}  // namespace orvex
