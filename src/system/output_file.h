#pragma once
#include <string>

namespace orvex {

// Opens `path` for writing from its start, made if it is not there, for
// output that must be on disk as it goes (a recording), so that it cannot
// be written beside and replaced (FileReplacer). Never waits: only a
// regular file is written, so a FIFO with no reader, a device or a folder
// is refused, and so is a file another program holds (two sessions
// recording into one file): the descriptor keeps an exclusive lock on it,
// which FileReplacer respects. Returns the descriptor, or -1 and sets
// `error`.
int OpenOutputFile(const std::string& path, std::string& error);

}  // namespace orvex
