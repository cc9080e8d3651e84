#pragma once
#include <cstdint>
#include <ctime>

namespace orvex {

// Milliseconds since local midnight now; with `local`, the local date and
// time of that same instant too.
uint32_t LocalTimeOfDay(std::tm* local = nullptr);

}  // namespace orvex
