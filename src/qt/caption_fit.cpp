/*
 * Measures captions against the room their controls leave for text, and steps a font down until
 * they fit. FittingFont drives the search and calls CaptionFits for each control at each size. The
 * room comes from the control's current size and style, so controls must have their final geometry
 * before either is called.
 */
#include "qt/caption_fit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <algorithm>

namespace orvandex {
namespace {

constexpr double kPointStep = 0.5;
// The blank that a text box keeps above and below its line of text.
constexpr int kLineEditVerticalMargin = 1;

bool FitsIn(const QSize& text, const QRect& room) {
  return text.width() <= room.width() && text.height() <= room.height();
}

// The style is asked for the rectangle left inside the bevel, which depends on the button's size
// and state.
QRect ButtonContents(const QPushButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.rect = QRect(QPoint(0, 0), button.size());
  option.text = button.text();
  return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
}

// Starts from the style's contents rectangle, then takes off the box's own text margins and one
// pixel above and below: 20 pixels of height leave 18.
QRect LineEditContents(const QLineEdit& edit) {
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.rect = QRect(QPoint(0, 0), edit.size());
  option.lineWidth =
      edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
  QRect room = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
  return room.marginsRemoved(edit.textMargins())
      .adjusted(0, kLineEditVerticalMargin, 0, -kLineEditVerticalMargin);
}

}  // namespace

// Measures with the font passed in, not the one the control has now, so sizes can be tried without
// touching the widgets. A control of any other kind counts as fitting.
bool CaptionFits(const QWidget& control, const QFont& font) {
  const QFontMetrics metrics(font);
  if (const auto* label = qobject_cast<const QLabel*>(&control)) {
    return FitsIn(QSize(metrics.horizontalAdvance(label->text()), metrics.height()),
                  label->contentsRect());
  }
  if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
    return FitsIn(QSize(metrics.horizontalAdvance(button->text()), metrics.height()),
                  ButtonContents(*button));
  }
  if (const auto* edit = qobject_cast<const QLineEdit*>(&control)) {
    // A text box scrolls a long text sideways; only the height of its line must fit.
    return metrics.height() <= LineEditContents(*edit).height();
  }
  return true;
}

QFont FittingFont(const QFont& base, const std::vector<const QWidget*>& controls) {
  QFont font = base;
  // A font given in pixels is stepped in points like any other.
  if (font.pointSizeF() <= 0) font.setPointSizeF(QFontInfo(base).pointSizeF());
  font.setPointSizeF(std::max(font.pointSizeF(), kSmallestPointSize));
  // Captures the font by reference, so each call measures the size the loop has just set.
  const auto all_fit = [&] {
    return std::all_of(controls.begin(), controls.end(),
                       [&](const QWidget* control) { return CaptionFits(*control, font); });
  };
  // From 10 points this tries 9.5, 9, 8.5 and 8, then stops because 7.5 is below the minimum; the
  // 8-point font is returned even if a caption still does not fit.
  while (!all_fit() && font.pointSizeF() - kPointStep >= kSmallestPointSize) {
    font.setPointSizeF(font.pointSizeF() - kPointStep);
  }
  return font;
}

}  // namespace orvandex
