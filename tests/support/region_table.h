#pragma once
#include <cstdint>

#include "ui/workspace.h"

namespace orvex::test {

// The hit regions as their table gives them, region by region: whether the
// 1-based position lies inside region r. The program's HitRegion must name
// exactly the one region for which this holds.
constexpr bool InRegion(uint16_t region, uint16_t x, uint16_t y) {
  auto inside = [x, y](int x1, int x2, int y1, int y2) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; };
  if (region <= 15) return inside(15 * region + 5, 15 * region + 15, 15, 31);
  if (region <= kRegionFlip) {
    int column = region % 2, row = (region - kRegionExit) / 2;
    int left = column == 0 ? 245 : 282;
    return inside(left, left + 34, 134 + 13 * row, 145 + 13 * row);
  }
  if (region == kRegionEditingArea) return inside(3, 244, 34, 196);
  if (region <= kRegionLastBank) {
    int bank = region - kRegionFirstBank;
    return inside(15 * bank + 5, 15 * bank + 15, 4, 9);
  }
  return false;
}

}  // namespace orvex::test
