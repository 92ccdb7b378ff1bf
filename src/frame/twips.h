// Twips, the unit in which the window's layout is given: 1,440 to the inch, so 15 make one pixel
// at 96 dots per inch. Positions and sizes are converted at the screen's logical resolution.
#pragma once

#include <cmath>

namespace orvandex {

inline constexpr int kTwipsPerInch = 1440;

struct TwipsRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// `twips` in pixels of a screen with `dots_per_inch` logical dots per inch, rounded.
inline int TwipsToPixels(int twips, double dots_per_inch) {
  return static_cast<int>(std::lround(twips * dots_per_inch / kTwipsPerInch));
}

}  // namespace orvandex
