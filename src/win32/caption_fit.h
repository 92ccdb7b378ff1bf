// CaptionFit for the Windows window: whether the captions of the controls fit inside them in a
// font, measured where each kind of control draws its text, and the font the window uses: the
// system's message font at its own size where every caption fits it, and otherwise the largest
// smaller size at which they do, never below kSmallestPointSize.
#pragma once

#include <vector>

#include "frame/form_layout.h"
#include "platform/windows_api.h"

namespace orvandex {

struct PlacedControl {
  HWND control;
  ControlKind kind;
};

// The smallest font the window takes, in points at any resolution: 8 points at 96 dots per inch
// are about 11 pixels.
inline constexpr int kSmallestPointSize = 8;

// True iff, for every control, its caption drawn in `font` where the control draws it leaves
// every pixel it colours inside the room the control keeps for its text: a label's inside, on
// one line; a button's inside within its edge or the look of the system; the line of a text box
// (which scrolls sideways), for the tallest and deepest characters a folder path may hold.
bool CaptionsFit(const std::vector<PlacedControl>& controls, HFONT font, UINT dots_per_inch);

// The system's message font at `dots_per_inch`, at its own size (kSmallestPointSize points
// when it is smaller) when every caption fits in it; otherwise the largest size below it, one
// pixel at a time, at which they all fit, and kSmallestPointSize points when none is. The caller
// owns it.
HFONT FittingFont(const std::vector<PlacedControl>& controls, UINT dots_per_inch);

// The character height, as LOGFONT's lfHeight gives it (negative), of the smallest font of
// `points` points or more at `dots_per_inch`: whole pixels, rounded up.
int CharacterHeight(int points, UINT dots_per_inch);

}  // namespace orvandex
