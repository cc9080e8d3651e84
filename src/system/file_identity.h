#pragma once
#include <string>

namespace orvex {

// What tells files apart: an existing file, through its links, by its
// device and inode, so that a hard link is the same file too; one not made
// yet by its directory's canonical path and its own name.
std::string FileIdentity(const std::string& name);

// The identity of a regular file already open (a script read from
// standard input), as FileIdentity gives it; empty for anything else, such
// as a pipe or a terminal.
std::string OpenFileIdentity(int fd);

}  // namespace orvex
