/*
 * Builds strings that can be compared to tell whether two names, or a name and an open descriptor,
 * mean the same file.
 */
#include "system/file_identity.h"

#include <sys/stat.h>

#include <filesystem>

namespace orvex {
namespace {

namespace fs = std::filesystem;

std::string IdentityOf(const struct stat& st) {
  return "inode " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

}  // namespace

std::string FileIdentity(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0) return IdentityOf(st);
  std::error_code ec;
  fs::path p(name);
  fs::path whole = fs::canonical(p, ec);
  if (!ec) return whole.string();
  // A bare name has no parent path, so its folder is the current one.
  fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  fs::path real = fs::canonical(dir, ec);
  // A folder that cannot be resolved still gives an absolute path, tidied by its text alone.
  if (ec) real = fs::absolute(dir, ec).lexically_normal();
  return (real / p.filename()).string();
}

std::string OpenFileIdentity(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? IdentityOf(st) : std::string();
}

}  // namespace orvex
