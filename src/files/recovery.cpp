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
#include "files/sprite_format.h"
#include "platform/surface.h"

namespace orvex {
namespace {

constexpr int kMostRecoveryFiles = 99;  // RECOVER99 is the longest base name LOAD takes

// Writes `bytes` whole to a file that did not exist; 0 or the error.
int WriteNew(const std::string& name, const std::vector<uint8_t>& bytes) {
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  std::size_t done = 0;
  int error = 0;
  while (done < bytes.size() && error == 0) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EINTR)
      error = errno;
    else if (n == 0)
      error = EIO;
  }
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
    if (error == EEXIST) continue;
    if (error == 0) written = name.string();
    return error;
  }
  return EEXIST;
}

}  // namespace

std::string KeepUnsavedSprite(Program& p) {
  const EditorState& st = p.state;
  if (!st.spriteExists || !st.modified) return {};
  int right = kPreviewLeft + st.spriteWidth - 1, bottom = kPreviewTop + st.spriteHeight - 1;
  std::vector<uint8_t> bytes(ImageSize(kPreviewLeft, kPreviewTop, right, bottom));
  GetImage(p.screen(), kPreviewLeft, kPreviewTop, right, bottom, bytes);

  std::string written;
  int error = WriteInFolder(".", bytes, written);
  if (error != 0 && error != EEXIST) {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0' && WriteInFolder(home, bytes, written) == 0) error = 0;
  }
  if (error != 0) return "the changed sprite could not be kept: " + std::string(std::strerror(error));
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(written, ec);
  return "the changed sprite is kept in " + (ec ? written : full.lexically_normal().string());
}

}  // namespace orvex
