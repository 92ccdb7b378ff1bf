#include "qt/form1_driver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <chrono>

#include "platform/env.h"

namespace orvandex {
namespace {

QString Q(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)); }

test_support::PixelRect PixelsOf(const QRect& rect) {
  return {rect.left(), rect.top(), rect.width(), rect.height()};
}

}  // namespace

Form1Driver::Form1Driver() { OpenAgain(); }

Form1Driver::~Form1Driver() {
  EXPECT_EQ(acts_->pending, 0) << "an act did not reach its yield or hold";
  acts_->live = false;
}

void Form1Driver::OpenAgain() {
  form_.reset();
  form_ = std::make_unique<Form1>(dialogs_, Env{files_, DefaultCollator(), Clock::Default()});
  form_->show();
  // Returns as soon as the window is shown; the bound only keeps a window that never shows
  // from hanging the test.
  const std::chrono::milliseconds most = test_support::HeldFileSystem::kLongestHold;
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get(), static_cast<int>(most.count())));
}

QWidget* Form1Driver::Widget(ControlId id) {
  auto* control = form_->findChild<QWidget*>(QString::fromUtf8(LayoutOf(id).name));
  EXPECT_NE(control, nullptr) << LayoutOf(id).name;
  return control;
}

QPushButton* Form1Driver::Button(ControlId id) { return qobject_cast<QPushButton*>(Widget(id)); }

std::u16string Form1Driver::Caption() { return form_->windowTitle().toStdU16String(); }

double Form1Driver::DotsPerInch() { return form_->screen()->logicalDotsPerInch(); }

test_support::PixelRect Form1Driver::ClientArea() { return PixelsOf(form_->rect()); }

test_support::PixelRect Form1Driver::PlaceOf(ControlId control) {
  return PixelsOf(Widget(control)->geometry());
}

std::u16string Form1Driver::Text(ControlId control) {
  QWidget* widget = Widget(control);
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text().toStdU16String();
  if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text().toStdU16String();
  if (auto* box = qobject_cast<QLineEdit*>(widget)) return box->text().toStdU16String();
  ADD_FAILURE() << LayoutOf(control).name << " shows no text";
  return {};
}

std::optional<ControlId> Form1Driver::Focused() {
  const QWidget* focus = form_->focusWidget();
  for (const ControlLayout& layout : kFormControls) {
    if (focus != nullptr && focus->objectName() == QString::fromUtf8(layout.name)) return layout.id;
  }
  return std::nullopt;
}

ControlId Form1Driver::NextInTabOrder(ControlId from) {
  QWidget* widget = Widget(from);
  do {
    widget = widget->nextInFocusChain();
  } while (!(widget->focusPolicy() & Qt::TabFocus));
  for (const ControlLayout& layout : kFormControls) {
    if (widget->objectName() == QString::fromUtf8(layout.name)) return layout.id;
  }
  ADD_FAILURE() << "Tab leads to " << widget->objectName().toStdString();
  return from;
}

void Form1Driver::Click(ControlId button) { QTest::mouseClick(Button(button), Qt::LeftButton); }

void Form1Driver::Type(ControlId box, std::u16string_view text) {
  auto* line = qobject_cast<QLineEdit*>(Widget(box));
  line->selectAll();
  if (text.empty()) QTest::keyClick(line, Qt::Key_Backspace);
  for (const char16_t c : text) {
    QTest::sendKeyEvent(QTest::Click, line, Qt::Key_unknown, QString(QChar(c)), Qt::NoModifier);
  }
}

void Form1Driver::SetText(ControlId box, std::u16string_view text) {
  qobject_cast<QLineEdit*>(Widget(box))->setText(Q(text));
}

void Form1Driver::Close() { form_->close(); }

bool Form1Driver::IsOpen() { return form_->isVisible(); }

bool Form1Driver::Busy() { return form_->frame().busy(); }

// An act runs on the window thread while the window handles its events, so this call is itself
// an event that the window handles at once: it repaints.
bool Form1Driver::Answers() {
  form_->repaint();
  return true;
}

std::vector<std::string> Form1Driver::SessionEndWays() {
  return {"the desktop's request to save the session"};
}

// What the window does at the session manager's commitDataRequest. The held run is let go on
// from the window's first look at its events after the news, so the run has been told to stop
// before it may go on.
std::optional<bool> Form1Driver::EndSession(size_t /*way*/, const Act& on_answer) {
  QMetaObject::invokeMethod(
      qApp, [this] { files_.Release(); }, Qt::QueuedConnection);
  if (!QMetaObject::invokeMethod(form_.get(), "OnSessionEnd", Qt::DirectConnection)) {
    return std::nullopt;
  }
  on_answer();
  return true;
}

void Form1Driver::AnswerChooser(std::optional<std::u16string> folder) {
  dialogs_.chosen_folder = folder ? std::optional<QString>(Q(*folder)) : std::nullopt;
}

std::vector<std::u16string> Form1Driver::ChooserStarts() {
  std::vector<std::u16string> starts;
  for (const QString& start : dialogs_.chooser_starts) starts.push_back(start.toStdU16String());
  return starts;
}

std::vector<std::u16string> Form1Driver::Errors() {
  std::vector<std::u16string> errors;
  for (const QString& error : dialogs_.errors) errors.push_back(error.toStdU16String());
  return errors;
}

// A queued call is delivered at the first time the window processes its events, the yield with
// which the command starts.
void Form1Driver::ClickAndActAtStart(ControlId button, Act act) {
  ++acts_->pending;
  QMetaObject::invokeMethod(
      qApp,
      [acts = acts_, act = std::move(act)] {
        if (!acts->live) return;
        --acts->pending;
        act();
      },
      Qt::QueuedConnection);
  Button(button)->click();
}

bool Form1Driver::ClickAndActWhileHeld(ControlId button, Fault kind, std::u16string path_part,
                                       Act act) {
  files_.HoldAt(kind, std::move(path_part));
  bool held = false;
  // The window thread looks at every turn of its event loop whether the run is held.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
    if (!files_.holding()) return;
    poll.stop();
    held = true;
    act();
    files_.Release();
  });
  poll.start(1);
  Button(button)->click();
  return held;
}

std::optional<QString> Form1Driver::FakeDialogs::ChooseFolder(QWidget*, const QString& start) {
  chooser_starts.push_back(start);
  return chosen_folder;
}

void Form1Driver::FakeDialogs::ShowError(QWidget*, const QString& text) { errors.push_back(text); }

}  // namespace orvandex
