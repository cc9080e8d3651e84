#include "files/recovery.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/program.h"
#include "image/sprite_format.h"
#include "machine/surface.h"
#include "system/fd_io.h"
#include "system/regular_file.h"

namespace orvex {
namespace {

constexpr int kMostRecoveryFiles = 99;  // RECOVER99 is the longest base name LOAD takes

// Writes `bytes` whole to a file that did not exist; 0 or the error.
int WriteNew(const std::string& name, const std::vector<uint8_t>& bytes) {
  OpenedFile f = OpenRegularFile(name, O_WRONLY | O_CREAT | O_EXCL);
  // Whatever has the name, a folder or a FIFO too, takes it.
  if (f.fd < 0) return f.found ? EEXIST : f.error;
  int fd = f.fd;
  int error = WriteAll(fd, bytes) ? 0 : errno;
  if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) ::unlink(name.c_str());
  return error;
}

// The first free RECOVERn.TPS in `folder`; 0 and its path, or the error.
int WriteInFolder(const std::filesystem::path& folder, const std::vector<uint8_t>& bytes, std::string& written) {
  for (int n = 1; n <= kMostRecoveryFiles; ++n) {
    std::filesystem::path name = folder / ("RECOVER" + std::to_string(n) + kSpriteExtension);
    int error = WriteNew(name.string(), bytes);
    // Only a taken name moves the search on: with RECOVER1 and RECOVER2 present, RECOVER3 is
    // tried. Another error ends it.
    if (error == EEXIST) continue;
    // The new name stays on disk with its folder.
    if (error == 0) error = SyncFolder(folder.string());
    if (error == 0) written = name.string();
    return error;
  }
  return EEXIST;
}

// Where `folder` is, for the user.
std::string Shown(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path full =
      folder == "." ? std::filesystem::current_path(ec) : std::filesystem::absolute(folder, ec);
  return ec ? folder.string() : full.lexically_normal().string();
}

std::string Reason(int error) {
  if (error == EEXIST)
    return "RECOVER1" + std::string(kSpriteExtension) + " to RECOVER" + std::to_string(kMostRecoveryFiles) +
           kSpriteExtension + " are taken";
  return std::strerror(error);
}

}  // namespace

std::vector<uint8_t> UnsavedSpriteBytes(Program& p) {
  const EditorState& st = p.state;
  if (!st.spriteExists || !st.modified) return {};
  // Both corners are inclusive: a sprite 60 wide ends at kPreviewLeft + 59.
  int right = kPreviewLeft + st.spriteWidth - 1, bottom = kPreviewTop + st.spriteHeight - 1;
  std::vector<uint8_t> bytes(ImageSize(kPreviewLeft, kPreviewTop, right, bottom));
  GetImage(p.screen(), kPreviewLeft, kPreviewTop, right, bottom, bytes);
  return bytes;
}

std::string KeepSpriteBytes(const std::vector<uint8_t>& bytes) {
  std::string written;
  int error = WriteInFolder(".", bytes, written);
  if (error == 0) return "the changed sprite is kept in " + Shown(written);
  std::string tried = Shown(".") + " (" + Reason(error) + ")";
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return "the changed sprite could not be kept in " + tried + "; no home folder";
  std::error_code ec;
  // The same folder is not tried twice. If the comparison itself fails it yields false, and the
  // home folder still gets its attempt.
  if (std::filesystem::equivalent(".", home, ec)) return "the changed sprite could not be kept in " + tried;
  int homeError = WriteInFolder(home, bytes, written);
  if (homeError == 0) return "the changed sprite is kept in " + Shown(written);
  return "the changed sprite could not be kept in " + tried + " nor in " + Shown(home) + " (" + Reason(homeError) + ")";
}

}  // namespace orvex
