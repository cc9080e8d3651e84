#pragma once
#include <sys/stat.h>

#include <string>

namespace orvex {

// Why an output is not written over a file: it was made or changed after
// the run started (by the program, a sprite it saved, or anyone else).
constexpr const char* kChangedSinceStart = "that file was made or changed after the run started";

// The file a name reaches, through its links, as it stands: which file it
// is and when it last changed, or that there is none. Two looks that differ
// tell that a file of that name was made, replaced, removed or written in
// between. (A file system's clock may be coarse: a write within a few ms
// of a look that leaves the size as it was may pass unseen.)
struct FileState {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{}, changed{};

  static FileState Of(const std::string& name);
  bool operator==(const FileState& other) const;
};

}  // namespace orvex
