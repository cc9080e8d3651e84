// fsync for the page: a file in the folder is kept once the folder's
// storage (the browser's, or the disk's folder) holds it. The C library's
// own fsync reports every failure of that storage as success, so a save
// into a full storage would count as kept; this one, which the link takes
// in its place, fails as a full disk does.
#include <emscripten.h>
#include <unistd.h>

#include <cerrno>

// The page's side, page/program_files.js: 0 when the folder is stored (or
// the file is not in it), 1 when the storage is full, 2 when it failed
// otherwise.
// clang-format off
EM_ASYNC_JS(int, orvex_sync_file, (int fd), { return await orvexPage.syncFile(fd); });
// clang-format on

extern "C" int fsync(int fd) {
  switch (orvex_sync_file(fd)) {
    case 0: return 0;
    case 1: errno = ENOSPC; return -1;
    default: errno = EIO; return -1;
  }
}
