#pragma once
#include <filesystem>
#include <string_view>

namespace orvex {

// Whether a device folder holds an entry whose name begins with `prefix`:
// a cheap look for a display device or a sound card before SDL goes
// looking itself.
inline bool AnyEntryStartingWith(const char* dir, std::string_view prefix) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace orvex
