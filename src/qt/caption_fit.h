// CaptionFit: whether the captions of the window's controls fit their fixed sizes in a font, and
// the font the window uses: its own font, made smaller until no caption would be clipped.
#pragma once

#include <QFont>
#include <vector>

class QWidget;

namespace orvandex {

// True iff the caption of `control` (a label's or a button's text; for a text box, one line of
// text) fits inside it, in its current size and style, when drawn in `font`.
bool CaptionFits(const QWidget& control, const QFont& font);

// `base`, or the largest size below it in half-point steps (not below kSmallestPointSize) at
// which every caption of `controls` fits.
QFont FittingFont(const QFont& base, const std::vector<const QWidget*>& controls);

inline constexpr double kSmallestPointSize = 6.0;

}  // namespace orvandex
