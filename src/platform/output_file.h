#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace orvex {

// Opens `path` for writing from its start, made if it is not there, and
// never waits: only a regular file is written, so a FIFO with no reader, a
// device or a folder is refused. Returns the descriptor, or -1 and sets
// `error`.
int OpenOutputFile(const std::string& path, std::string& error);

// Writes `bytes` as the whole of the file `path`, opened as above. Returns
// false and sets `error` when it cannot.
bool WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

}  // namespace orvex
