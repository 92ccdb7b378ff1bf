/*
 * Drives a real Form1 through Qt widgets, events and popup menus, and returns plain values that a
 * test can compare. Widgets are looked up by object name at every call, so no widget pointer has
 * to be renewed when the window is opened again. A click that starts a run, or opens a menu,
 * returns after the nested event processing inside it. What a test wants done meanwhile is
 * therefore set up before the click, as a queued call, a timer or a signal connection. Choosers,
 * boxes and questions go to a fake that answers from values set earlier and records what it was
 * asked.
 */
#include "qt/form1_driver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <chrono>

#include "frame/form_menu.h"
#include "platform/env.h"
#include "qt/publish_dialog.h"

namespace orvandex {
namespace {

QString Q(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)); }

// Takes width and height, not right() and bottom(): QRect's right() is left + width - 1, so a
// rectangle at 10 that is 5 wide has right() 14.
test_support::PixelRect PixelsOf(const QRect& rect) {
  return {rect.left(), rect.top(), rect.width(), rect.height()};
}

std::vector<std::u16string> Texts(const std::vector<QString>& texts) {
  std::vector<std::u16string> all;
  for (const QString& text : texts) all.push_back(text.toStdU16String());
  return all;
}

// The ways to the menu of commands, in the order of MenuWays().
enum class MenuWay { kRightClickOnForm, kRightClickOnLabel, kShiftF10, kMenuKey };

// A point of the form that no control covers.
QPoint BareSpot(const QWidget& form) {
  // Tries every second pixel from 1, so a bare gap one pixel wide can be missed. The point is in
  // the form's own coordinates, as the click in OpenMenu needs it.
  for (int y = 1; y < form.height(); y += 2) {
    for (int x = 1; x < form.width(); x += 2) {
      if (form.childAt(x, y) == nullptr) return {x, y};
    }
  }
  ADD_FAILURE() << "the controls cover the whole form";
  return {};
}

// The key that chooses `caption` in a menu: the letter after its "&".
char AccessKey(std::u16string_view caption) {
  // "E&xit" gives 'x'. The cast to char keeps only the low byte, so the access key has to be an
  // ASCII character.
  const size_t amp = caption.find(u'&');
  EXPECT_NE(amp, std::u16string_view::npos) << "no access key";
  if (amp == std::u16string_view::npos || amp + 1 >= caption.size()) return 0;
  return static_cast<char>(caption[amp + 1]);
}

}  // namespace

Form1Driver::Form1Driver() { OpenAgain(); }

// A queued act holds its own share of acts_ and may be delivered after the driver is gone.
// Clearing `live` turns it into a no-op, so it cannot touch what the finished test has left
// behind.
Form1Driver::~Form1Driver() {
  EXPECT_EQ(acts_->pending, 0) << "an act did not reach its yield or hold";
  acts_->live = false;
}

void Form1Driver::OpenAgain() {
  // The old window goes before the new one is built; the assignment alone would have both alive
  // for a moment on the same dialogs_ and files_. Answers and records in dialogs_ outlive the
  // reopening, but a reference from form() does not.
  form_.reset();
  form_ = std::make_unique<Form1>(dialogs_, Env{files_, DefaultCollator(), Clock::Default()});
  form_->show();
  // Returns as soon as the window is shown; the bound only keeps a window that never shows
  // from hanging the test.
  const std::chrono::milliseconds most = test_support::HeldFileSystem::kLongestHold;
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get(), static_cast<int>(most.count())));
}

QWidget* Form1Driver::Widget(ControlId id) {
  // A control that is not found fails the test but still comes back as null, and the callers here
  // use the pointer unchecked.
  auto* control = form_->findChild<QWidget*>(QString::fromUtf8(LayoutOf(id).name));
  EXPECT_NE(control, nullptr) << LayoutOf(id).name;
  return control;
}

QPushButton* Form1Driver::Button(ControlId id) { return qobject_cast<QPushButton*>(Widget(id)); }

std::u16string Form1Driver::Caption() { return form_->windowTitle().toStdU16String(); }

double Form1Driver::DotsPerInch() { return form_->screen()->logicalDotsPerInch(); }

test_support::PixelRect Form1Driver::ClientArea() { return PixelsOf(form_->rect()); }

test_support::PixelRect Form1Driver::PlaceOf(ControlId control) {
  // geometry() is relative to the parent widget, so the place is in ClientArea() coordinates for a
  // control that sits directly on the form.
  return PixelsOf(Widget(control)->geometry());
}

std::u16string Form1Driver::Text(ControlId control) {
  QWidget* widget = Widget(control);
  // The text comes back as it was set, with the "&" of an access key still in it.
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text().toStdU16String();
  if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text().toStdU16String();
  if (auto* box = qobject_cast<QLineEdit*>(widget)) return box->text().toStdU16String();
  ADD_FAILURE() << LayoutOf(control).name << " shows no text";
  return {};
}

std::optional<ControlId> Form1Driver::Focused() {
  // The form's own focusWidget() remembers its focused child even while another window is active;
  // QApplication::focusWidget() would then not give it.
  const QWidget* focus = form_->focusWidget();
  for (const ControlLayout& layout : kFormControls) {
    if (focus != nullptr && focus->objectName() == QString::fromUtf8(layout.name)) return layout.id;
  }
  return std::nullopt;
}

ControlId Form1Driver::NextInTabOrder(ControlId from) {
  QWidget* widget = Widget(from);
  // The focus chain also holds widgets that Tab skips, so those are passed over by their focus
  // policy. It is a ring: a lone Tab stop leads back to itself, and at least one widget must
  // accept Tab for the loop to end.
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
  // With everything selected, the first key replaces the old text: "ab" typed over "xyz" gives
  // "a", then "ab". Empty text has no first key, so Backspace deletes the selection instead.
  line->selectAll();
  if (text.empty()) QTest::keyClick(line, Qt::Key_Backspace);
  for (const char16_t c : text) {
    // The character travels as the event's text with an unknown key code, so letters without a Qt
    // key, such as Cyrillic ones, can be typed too. A character beyond the 16-bit range arrives as
    // two events.
    QTest::sendKeyEvent(QTest::Click, line, Qt::Key_unknown, QString(QChar(c)), Qt::NoModifier);
  }
}

// Unlike Type(), this sends no key events: the box emits textChanged but not textEdited.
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
  // Posted before the direct call below, which returns only when the slot is done. If the slot
  // waits for the run, a release posted afterwards would come too late.
  QMetaObject::invokeMethod(
      qApp, [this] { files_.Release(); }, Qt::QueuedConnection);
  // The slot is found by its name at run time. A renamed slot still compiles, makes the call
  // return false, and is reported as no answer at all rather than as a refusal.
  if (!QMetaObject::invokeMethod(form_.get(), "OnSessionEnd", Qt::DirectConnection)) {
    return std::nullopt;
  }
  on_answer();
  return true;
}

void Form1Driver::AnswerChooser(std::optional<std::u16string> folder) {
  // The answer holds for all later choosers until it is set again.
  dialogs_.chosen_folder = folder ? std::optional<QString>(Q(*folder)) : std::nullopt;
}

std::vector<std::u16string> Form1Driver::ChooserStarts() { return Texts(dialogs_.chooser_starts); }

std::vector<std::u16string> Form1Driver::Errors() { return Texts(dialogs_.errors); }

// A queued call is delivered at the first time the window processes its events, the yield with
// which the command starts.
void Form1Driver::ClickAndActAtStart(ControlId button, Act act) {
  ++acts_->pending;
  // Posted before the click because click() emits its signal synchronously, and the command's
  // first yield would otherwise be over. The context is qApp, not the form, so replacing the
  // window does not drop the act.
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
  // The hold is armed before the click, so the run cannot pass the chosen path before it is
  // watched for.
  files_.HoldAt(kind, std::move(path_part));
  bool held = false;
  // The window thread looks at every turn of its event loop whether the run is held.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
    if (!files_.holding()) return;
    // Stopped before the act, which may process events itself; a further tick would then run it a
    // second time.
    poll.stop();
    held = true;
    act();
    // The run stays held during the whole act, and click() below can return only once it is let
    // go.
    files_.Release();
  });
  poll.start(1);
  Button(button)->click();
  // False means the run ended without being seen held, so the act did not run.
  return held;
}

std::vector<std::string> Form1Driver::MenuWays() {
  return {"a right-click on the form", "a right-click on a label", "Shift+F10", "the Menu key"};
}

// The menu comes up in a loop of its own inside the click or the key: a timer started before
// looks at it from inside that loop.
bool Form1Driver::OpenMenu(size_t way, const std::function<void(QMenu&)>& at_popup) {
  bool shown = false;
  QTimer look;
  // One shot, so `at_popup` does not run again while it sends keys to the open menu.
  look.setSingleShot(true);
  QObject::connect(&look, &QTimer::timeout, &look, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    shown = true;
    at_popup(*menu);
  });
  look.start(0);
  QWindow* window = form_->windowHandle();
  // `way` is an index into MenuWays(), 0 to 3, and is cast unchecked: 2 becomes kShiftF10. The
  // enum and that list must stay in the same order.
  switch (static_cast<MenuWay>(way)) {
    case MenuWay::kRightClickOnForm:
      // The click goes to the window handle because Qt makes the context menu event from a
      // right-click there; mouse events sent straight to a widget would bring no menu.
      QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, BareSpot(*form_));
      break;
    case MenuWay::kRightClickOnLabel: {
      QWidget* label = Widget(ControlId::kLabel1);
      // The label's centre is moved into form coordinates: for a label at (10, 20) sized 41 by 11,
      // the centre (20, 5) becomes (30, 25).
      QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier,
                        label->mapTo(form_.get(), label->rect().center()));
      break;
    }
    case MenuWay::kShiftF10:
    case MenuWay::kMenuKey: {
      // From the keyboard, on a button: a text box with the focus shows its own edit menu.
      QWidget* button = Widget(ControlId::kCommand2);
      button->setFocus(Qt::TabFocusReason);
      if (static_cast<MenuWay>(way) == MenuWay::kShiftF10) {
        QTest::keyClick(button, Qt::Key_F10, Qt::ShiftModifier);
      } else {
        QTest::keyClick(button, Qt::Key_Menu);
      }
      break;
    }
  }
  return shown;
}

std::vector<std::u16string> Form1Driver::MenuCommands(size_t way) {
  std::vector<std::u16string> captions;
  const bool shown = OpenMenu(way, [&](QMenu& menu) {
    for (const QAction* action : menu.actions()) {
      if (!action->isSeparator()) captions.push_back(action->text().toStdU16String());
    }
    // Closing the menu ends its loop, which lets the click or key in OpenMenu return.
    QTest::keyClick(&menu, Qt::Key_Escape);
  });
  EXPECT_TRUE(shown) << MenuWays()[way];
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "Escape left the menu open";
  return captions;
}

void Form1Driver::ChooseFromMenu(size_t way, std::u16string_view caption) {
  const char key = AccessKey(caption);
  // The access key both chooses the command and closes the menu. It has to be unique there: with
  // two matches QMenu only moves the highlight and stays open.
  const bool shown = OpenMenu(way, [&](QMenu& menu) { QTest::keyClick(&menu, key); });
  EXPECT_TRUE(shown) << MenuWays()[way];
}

PublishDialog* Form1Driver::Dialog() {
  PublishDialog* dialog = form_->publish_dialog();
  EXPECT_NE(dialog, nullptr) << "the Publish dialog is not open";
  return dialog;
}

QWidget* Form1Driver::DialogWidget(const QString& name) {
  PublishDialog* dialog = Dialog();
  QWidget* widget = dialog != nullptr ? dialog->findChild<QWidget*>(name) : nullptr;
  EXPECT_NE(widget, nullptr) << name.toStdString();
  return widget;
}

// Asks the form directly, since Dialog() would count a closed dialog as a test failure.
bool Form1Driver::PublishDialogOpen() { return form_->publish_dialog() != nullptr; }

std::u16string Form1Driver::PublishFieldText(PublishField field) {
  auto* box = qobject_cast<QLineEdit*>(DialogWidget(PublishDialog::FieldName(field)));
  // A missing widget has already failed the test by now; the empty result just lets the test go on
  // without a crash.
  return box != nullptr ? box->text().toStdU16String() : std::u16string();
}

void Form1Driver::SetPublishField(PublishField field, std::u16string_view text) {
  auto* box = qobject_cast<QLineEdit*>(DialogWidget(PublishDialog::FieldName(field)));
  if (box != nullptr) box->setText(Q(text));
}

bool Form1Driver::PublishFieldEnabled(PublishField field) {
  QWidget* box = DialogWidget(PublishDialog::FieldName(field));
  return box != nullptr && box->isEnabled();
}

bool Form1Driver::RememberPasswordChecked() {
  auto* box = qobject_cast<QCheckBox*>(DialogWidget(QStringLiteral("PublishRemember")));
  return box != nullptr && box->isChecked();
}

void Form1Driver::SetRememberPassword(bool checked) {
  auto* box = qobject_cast<QCheckBox*>(DialogWidget(QStringLiteral("PublishRemember")));
  // A click toggles the box, so it is sent only when the state differs; on a box already as wanted
  // it would undo it.
  if (box != nullptr && box->isChecked() != checked) QTest::mouseClick(box, Qt::LeftButton);
}

void Form1Driver::ClickShowPlan() {
  if (QWidget* button = DialogWidget(QStringLiteral("PublishShowPlan"))) {
    QTest::mouseClick(button, Qt::LeftButton);
  }
}

void Form1Driver::ClickPublish() {
  if (QWidget* button = DialogWidget(QStringLiteral("PublishPublish"))) {
    QTest::mouseClick(button, Qt::LeftButton);
  }
}

// The dialog tells of each progress it shows; the act runs there, on the window thread, inside
// the run's wait for its worker.
bool Form1Driver::ClickPublishAndActAtProgress(size_t files_done, Act act) {
  PublishDialog* dialog = Dialog();
  if (dialog == nullptr) return false;
  bool acted = false;
  const QMetaObject::Connection seen =
      QObject::connect(dialog, &PublishDialog::ProgressShown, dialog, [&](qulonglong done) {
        // Progress may skip numbers, so the first value at or above `files_done` counts: with 2
        // wanted and 0, 1, 3, 4 shown, the act runs at 3. `acted` is set before the act, so
        // progress shown during it does not start it again.
        if (acted || done < files_done) return;
        acted = true;
        act();
      });
  ClickPublish();
  // The lambda refers to locals of this call, and the dialog can outlive the call, so the
  // connection must go before the return.
  QObject::disconnect(seen);
  return acted;
}

void Form1Driver::ClickPublishCancel() {
  if (QWidget* button = DialogWidget(QStringLiteral("PublishCancel"))) {
    QTest::mouseClick(button, Qt::LeftButton);
  }
}

void Form1Driver::ClosePublishDialog() {
  if (PublishDialog* dialog = Dialog()) dialog->close();
}

std::u16string Form1Driver::PublishPlanText() {
  auto* plan = qobject_cast<QPlainTextEdit*>(DialogWidget(QStringLiteral("PublishPlan")));
  return plan != nullptr ? plan->toPlainText().toStdU16String() : std::u16string();
}

std::u16string Form1Driver::PublishProgressLine() {
  auto* line = qobject_cast<QLabel*>(DialogWidget(QStringLiteral("PublishProgressLine")));
  return line != nullptr ? line->text().toStdU16String() : std::u16string();
}

std::u16string Form1Driver::PublishStatusLine() {
  auto* line = qobject_cast<QLabel*>(DialogWidget(QStringLiteral("PublishStatusLine")));
  return line != nullptr ? line->text().toStdU16String() : std::u16string();
}

std::optional<PublishField> Form1Driver::FocusedPublishField() {
  PublishDialog* dialog = Dialog();
  const QWidget* focus = dialog != nullptr ? dialog->focusWidget() : nullptr;
  if (focus == nullptr) return std::nullopt;
  // A field missing from this list is reported as no focus, just like a button or the plan, so a
  // new field has to be added here.
  for (const PublishField field :
       {PublishField::kAddress, PublishField::kUser, PublishField::kPassword, PublishField::kCaFile,
        PublishField::kKnownHosts, PublishField::kIdentity}) {
    if (focus->objectName() == PublishDialog::FieldName(field)) return field;
  }
  return std::nullopt;
}

void Form1Driver::AnswerPublishQuestion(PublishQuestion question, bool yes) {
  dialogs_.answers[question] = yes;
}

std::vector<std::u16string> Form1Driver::PublishQuestions() { return Texts(dialogs_.questions); }

std::vector<std::u16string> Form1Driver::PublishMessages() {
  return Texts(dialogs_.publish_messages);
}

std::vector<std::u16string> Form1Driver::PublishErrors() { return Texts(dialogs_.publish_errors); }

void Form1Driver::AnswerFileChooser(std::optional<std::u16string> file) {
  dialogs_.chosen_file = file ? std::optional<QString>(Q(*file)) : std::nullopt;
}

std::vector<std::u16string> Form1Driver::FileChooserStarts() {
  return Texts(dialogs_.file_chooser_starts);
}

void Form1Driver::ClickBrowse(PublishField field) {
  // The button is named after its field: "PublishCaFile" has "PublishCaFileBrowse". A field
  // without such a button, like the address, fails the test.
  if (QWidget* button = DialogWidget(PublishDialog::FieldName(field) + QStringLiteral("Browse"))) {
    QTest::mouseClick(button, Qt::LeftButton);
  }
}

std::optional<QString> Form1Driver::FakeDialogs::ChooseFolder(QWidget*, const QString& start) {
  chooser_starts.push_back(start);
  return chosen_folder;
}

std::optional<QString> Form1Driver::FakeDialogs::ChooseFile(QWidget*, const QString&,
                                                            const QString& start) {
  // Recorded before the answer is given, so a cancelled chooser leaves its start in the list too.
  file_chooser_starts.push_back(start);
  return chosen_file;
}

// The parent tells who reports: a PublishDialog files the text under publish_errors, and another
// parent or none under errors.
void Form1Driver::FakeDialogs::ShowError(QWidget* parent, const QString& text) {
  (qobject_cast<PublishDialog*>(parent) != nullptr ? publish_errors : errors).push_back(text);
}

void Form1Driver::FakeDialogs::ShowMessage(QWidget*, const QString& text) {
  publish_messages.push_back(text);
}

bool Form1Driver::FakeDialogs::Ask(QWidget*, PublishQuestion question, const QString& text) {
  questions.push_back(text);
  // Looked up with find(), so a question the test gave no answer for stays out of the map and gets
  // the default, false.
  const auto answer = answers.find(question);
  return answer != answers.end() && answer->second;
}

}  // namespace orvandex
