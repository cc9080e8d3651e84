/*
 * Names the temporary files of writes in progress and gets rid of those left over, in two ways.
 * RemoveStaleTemporaries reads host and process back out of the names in a folder and deletes the
 * files whose process has ended. For this process, HoldTemporary and ReleaseTemporary keep the
 * paths in gHeld, which the signal handler walks once RemoveTemporariesOnEndSignals has installed
 * it.
 */
#include "system/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <string_view>

namespace orvex {
namespace {

constexpr std::string_view kPrefix = ".orvex~";
constexpr std::size_t kHostDigits = 16;

bool Digits(std::string_view s) {
  // Nine digits at most, so that 999999999 still fits a 32-bit pid_t and the conversion cannot
  // throw.
  return !s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Signal 0 sends nothing and only asks; EPERM means the process exists but belongs to another
// user.
bool Running(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Parts of a temporary name; false for any other name.
struct TemporaryOwner {
  uint64_t host = 0;
  pid_t pid = 0;
};

bool ParseTemporaryName(std::string_view name, TemporaryOwner& owner) {
  if (!name.starts_with(kPrefix)) return false;
  name.remove_prefix(kPrefix.size());
  if (name.size() <= kHostDigits || name[kHostDigits] != '-') return false;
  std::string_view host = name.substr(0, kHostDigits), rest = name.substr(kHostDigits + 1);
  if (host.find_first_not_of("0123456789abcdef") != std::string_view::npos) return false;
  std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || !Digits(rest.substr(0, dash)) || !Digits(rest.substr(dash + 1))) return false;
  owner.host = std::stoull(std::string(host), nullptr, 16);
  owner.pid = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
  // Zero is refused because kill would take it for the caller's own process group.
  return owner.pid > 0;
}

}  // namespace

std::string TemporaryName(uint64_t host, pid_t pid, int attempt) {
  // The longest name takes 7 + 16 + 1 + 20 + 1 + 11 = 56 characters and the NUL.
  char name[64];
  std::snprintf(name, sizeof name, "%.*s%016llx-%lld-%d", static_cast<int>(kPrefix.size()), kPrefix.data(),
                static_cast<unsigned long long>(host), static_cast<long long>(pid), attempt);
  return name;
}

uint64_t ThisHost() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
  // FNV-1a: short, and the same for the same name on every build.
  uint64_t hash = 14695981039346656037ull;
  for (const char* c = name; *c != '\0'; ++c) {
    hash ^= static_cast<unsigned char>(*c);
    hash *= 1099511628211ull;
  }
  return hash;
}

void RemoveStaleTemporaries(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  // The cleanup's own failures must not replace the errno the caller may still report.
  int err = errno;
  const uint64_t here = ThisHost();
  while (dirent* e = ::readdir(d)) {
    TemporaryOwner owner;
    if (!ParseTemporaryName(e->d_name, owner) || owner.host != here || Running(owner.pid)) continue;
    struct stat st {};
    // A symbolic link of such a name is looked at itself, not followed, and so stays.
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
  errno = err;
}

namespace {

// A signal handler reaches only what the whole process holds: the few
// files a run writes at once, each path copied whole into its slot before
// the slot is marked taken.
struct HeldTemporary {
  std::atomic<bool> taken{false};
  std::array<char, PATH_MAX> path{};
};
std::array<HeldTemporary, 16> gHeld;
std::atomic_flag gSlotsLocked = ATOMIC_FLAG_INIT;

// Makes only calls that are allowed in a signal handler. The raised signal is blocked until the
// handler returns, then ends the process by its default action, so the parent sees the true cause.
void RemoveHeldAndEnd(int signal) {
  for (HeldTemporary& h : gHeld)
    if (h.taken.load(std::memory_order_acquire)) ::unlink(h.path.data());
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

int HoldTemporary(const std::string& path) {
  // The slot needs one byte more for the NUL.
  if (path.size() >= PATH_MAX) return -1;
  while (gSlotsLocked.test_and_set(std::memory_order_acquire)) {
  }
  int slot = -1;
  for (std::size_t i = 0; i < gHeld.size() && slot < 0; ++i) {
    if (gHeld[i].taken.load(std::memory_order_relaxed)) continue;
    std::copy(path.begin(), path.end(), gHeld[i].path.begin());
    gHeld[i].path[path.size()] = '\0';
    // Released last, so that a handler which sees the slot taken also sees the whole path.
    gHeld[i].taken.store(true, std::memory_order_release);
    slot = static_cast<int>(i);
  }
  gSlotsLocked.clear(std::memory_order_release);
  return slot;
}

void ReleaseTemporary(int slot) {
  // The -1 of a failed HoldTemporary may be passed here and does nothing.
  if (slot >= 0 && static_cast<std::size_t>(slot) < gHeld.size())
    gHeld[static_cast<std::size_t>(slot)].taken.store(false, std::memory_order_release);
}

void RemoveTemporariesOnEndSignals() {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    // A signal ignored from the start, as under nohup, stays ignored.
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveHeldAndEnd;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace orvex
