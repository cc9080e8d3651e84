/*
 * Takes the fields of a stat that tell one file, and one state of it, from another, and compares
 * two such looks.
 */
#include "backends/replay/file_state.h"

namespace orvex {
namespace {

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

FileState FileState::Of(const std::string& name) {
  struct stat st {};
  // Any failure of stat, not only a missing file, gives the default state, so two failed looks
  // compare equal.
  if (::stat(name.c_str(), &st) != 0) return {};
  return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool FileState::operator==(const FileState& other) const {
  return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
         SameTime(modified, other.modified) && SameTime(changed, other.changed);
}

}  // namespace orvex
