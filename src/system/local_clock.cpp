/*
 * Takes the time of day from a single clock reading, so its seconds and milliseconds agree.
 */
#include "system/local_clock.h"

#include <chrono>

namespace orvex {

uint32_t LocalTimeOfDay(std::tm* local) {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  if (local != nullptr) *local = tm;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  // 13:05:02.250 gives (785 * 60 + 2) * 1000 + 250 = 47102250.
  return static_cast<uint32_t>(((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * 1000 + ms);
}

}  // namespace orvex
