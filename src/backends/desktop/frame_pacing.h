#pragma once
#include <chrono>

namespace orvex {

// At most one present a frame of the display, counted from the start of one
// present to the start of the next.
struct FramePacing {
  using Clock = std::chrono::steady_clock;

  Clock::duration frame = std::chrono::microseconds(16'667);  // 60 Hz, until a display says otherwise
  Clock::time_point last{};                                   // the start of the last present

  // A display's refresh rate in Hz; one it does not know (0) leaves the frame as it is.
  void UseRefreshRate(int hz) {
    if (hz > 0) frame = std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(1'000'000 / hz));
  }
  bool Due(Clock::time_point now) const { return now - last >= frame; }
  Clock::time_point Next() const { return last + frame; }
};

}  // namespace orvex
