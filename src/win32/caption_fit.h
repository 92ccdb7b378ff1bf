// CaptionFit for the Windows window: whether the captions of the controls fit their fixed sizes
// in a font, and the font the window uses: the system's message font, made smaller until no
// caption would be clipped.
#pragma once

#include <vector>

#include "frame/form_layout.h"
#include "platform/windows_api.h"

namespace orvandex {

struct PlacedControl {
  HWND control;
  ControlKind kind;
};

// True iff the caption of every control fits inside it in `font` (a text box: one line of text).
bool CaptionsFit(const std::vector<PlacedControl>& controls, HFONT font);

// The system's message font at `dots_per_inch`, or the largest one below it, one pixel at a time
// and not below kSmallestPointSize points, in which every caption fits. The caller owns it.
HFONT FittingFont(const std::vector<PlacedControl>& controls, UINT dots_per_inch);

inline constexpr int kSmallestPointSize = 6;

}  // namespace orvandex
