// CaptionFit: whether the captions of the window's controls fit their fixed sizes in a font, and
// the font the window uses: the platform's font at its own size where every caption fits it,
// and otherwise the largest smaller size at which they do, never below kSmallestPointSize.
#pragma once

#include <QFont>
#include <vector>

class QWidget;

namespace orvandex {

// True iff the caption of `control` (a label's or a button's text; for a text box, one line of
// text) fits inside it, in its current size and style, when drawn in `font`.
bool CaptionFits(const QWidget& control, const QFont& font);

// `base` (at kSmallestPointSize when it is smaller) when every caption of `controls` fits in
// it; otherwise the largest size below it in half-point steps at which they all fit, and
// kSmallestPointSize when none is.
QFont FittingFont(const QFont& base, const std::vector<const QWidget*>& controls);

// The smallest font the window takes, in points.
inline constexpr double kSmallestPointSize = 8.0;

}  // namespace orvandex
