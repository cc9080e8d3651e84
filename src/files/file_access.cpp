/*
 * Maps errno values to the program's I/O error numbers and allocates zeroed blocks, reporting
 * error 203 when memory runs out.
 */
#include "files/file_access.h"

#include <cerrno>
#include <new>

#include "machine/stop.h"

namespace orvex {

int IoErrorNumber(int err) {
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR: return 5;
    case EBADF: return 6;
    case EROFS: return 150;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return 101;
    // Even 0 lands here and gives 100, so call this only after a failure.
    default: return 100;
  }
}

HeapBlock::HeapBlock(std::size_t size) {
  try {
    bytes_.assign(size, 0);
  } catch (const std::bad_alloc&) {
    RuntimeError(203, "HeapBlock");
  }
}

}  // namespace orvex
