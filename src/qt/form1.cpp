#include "qt/form1.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <vector>
#if QT_CONFIG(sessionmanager)
#include <QGuiApplication>
#include <QSessionManager>
#endif

#include "frame/twips.h"
#include "qt/caption_fit.h"
#include "qt/form1_dialogs.h"
#include "qt/publish_dialog.h"

namespace orvandex {
namespace {

constexpr char kWindowIcon[] = ":/orvandex/orvandex.svg";

QString Q(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QRect ToPixels(const TwipsRect& place, double dots_per_inch) {
  return QRect(TwipsToPixels(place.left, dots_per_inch), TwipsToPixels(place.top, dots_per_inch),
               TwipsToPixels(place.width, dots_per_inch),
               TwipsToPixels(place.height, dots_per_inch));
}

QWidget* MakeControl(QWidget* window, const ControlLayout& layout, double dots_per_inch) {
  QWidget* control = nullptr;
  switch (layout.kind) {
    case ControlKind::kLabel: {
      auto* label = new QLabel(Q(layout.caption), window);
      label->setTextFormat(Qt::PlainText);
      control = label;
      break;
    }
    case ControlKind::kButton: control = new QPushButton(Q(layout.caption), window); break;
    case ControlKind::kTextBox: control = new QLineEdit(Q(layout.caption), window); break;
  }
  if (layout.style == ControlStyle::kStatus) {
    auto* label = static_cast<QLabel*>(control);
    label->setAlignment(Qt::AlignCenter);
    label->setBackgroundRole(QPalette::Highlight);
    label->setForegroundRole(QPalette::HighlightedText);
    label->setAutoFillBackground(true);
  }
  control->setObjectName(QString::fromUtf8(layout.name));
  control->setGeometry(ToPixels(layout.place, dots_per_inch));
  return control;
}

// The menu of commands; the command chosen, or nothing when the menu was closed without one.
std::optional<MenuCommand> ChooseCommand(QWidget* window, const QPoint& where) {
  QMenu menu(window);
  menu.setObjectName(QStringLiteral("FormMenu"));
  for (const MenuItem& item : kFormMenu) {
    menu.addAction(Q(item.caption))->setData(static_cast<int>(item.command));
  }
  const QAction* chosen = menu.exec(where);
  if (chosen == nullptr) return std::nullopt;
  return static_cast<MenuCommand>(chosen->data().toInt());
}

}  // namespace

Form1::Form1(Form1Dialogs& dialogs, const Env& env, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs) {
  setObjectName(QString::fromUtf8(kFormName));
  setWindowTitle(Q(kFormCaption));
  setWindowIcon(QIcon(QString::fromUtf8(kWindowIcon)));
  // A fixed single border with the close box only.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

  const double dpi = screen()->logicalDotsPerInch();
  setFixedSize(TwipsToPixels(kClientWidthTwips, dpi), TwipsToPixels(kClientHeightTwips, dpi));
  std::vector<const QWidget*> visible;
  for (const ControlLayout& layout : kFormControls) {
    QWidget* control = MakeControl(this, layout, dpi);
    controls_[static_cast<size_t>(layout.id)] = control;
    if (layout.place.top < kClientHeightTwips) visible.push_back(control);
  }

  // The status label must also hold the longer of its two texts.
  QLabel* status = Label(ControlId::kLabel5);
  status->setText(Q(kStatusRunning));
  setFont(FittingFont(font(), visible));
  status->setText(Q(kStatusIdle));

  for (size_t k = 1; k < kTabOrder.size(); ++k) {
    setTabOrder(Control(kTabOrder[k - 1]), Control(kTabOrder[k]));
  }
  Control(kTabOrder[0])->setFocus();

  frame_ = std::make_unique<CommandFrame>(*this, env);
  const auto button = [this](ControlId id) { return static_cast<QPushButton*>(Control(id)); };
  connect(button(ControlId::kCommand1), &QPushButton::clicked, this,
          [this] { frame_->SelectClicked(); });
  connect(button(ControlId::kCommand2), &QPushButton::clicked, this,
          [this] { RunCommand(&CommandFrame::MakeIndexesClicked); });
  connect(button(ControlId::kCommand3), &QPushButton::clicked, this,
          [this] { RunCommand(&CommandFrame::MakeSearchFileClicked); });
  connect(Box(ControlId::kText2), &QLineEdit::textChanged, this,
          [this](const QString& text) { frame_->ProbeChanged(text.toStdU16String()); });
#if QT_CONFIG(sessionmanager)
  connect(qApp, &QGuiApplication::commitDataRequest, this, &Form1::OnSessionEnd);
#endif
}

// The Publish dialog's frame works with the window's command frame: it goes first.
Form1::~Form1() { delete publish_dialog_.data(); }

void Form1::OnSessionEnd() { frame_->SessionEnd(); }

QLineEdit* Form1::Box(ControlId id) const { return static_cast<QLineEdit*>(Control(id)); }

QLabel* Form1::Label(ControlId id) const { return static_cast<QLabel*>(Control(id)); }

std::u16string Form1::RootFolderText() const {
  return Box(ControlId::kText1)->text().toStdU16String();
}

void Form1::SetRootFolderText(std::u16string_view text) {
  Box(ControlId::kText1)->setText(Q(text));
}

void Form1::ShowStatus(std::u16string_view text) {
  Label(ControlId::kLabel5)->setText(Q(text));
  repaint();
}

void Form1::SetProbeCode(std::u16string_view text) { Label(ControlId::kLabel3)->setText(Q(text)); }

void Form1::RunCommand(void (CommandFrame::*click)()) {
  ((*frame_).*click)();
  CloseIfClosedDuringRun();
}

void Form1::CloseIfClosedDuringRun() {
  if (close_after_run_ && !frame_->busy()) {
    close_after_run_ = false;
    close();
  }
}

void Form1::ProcessPendingEvents() { QCoreApplication::processEvents(); }

void Form1::WaitForEvents(std::chrono::milliseconds most) {
  // A timer of its own ends the wait when no other event comes sooner.
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(most);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// A queued call, which ends the window thread's wait for events; it does nothing itself.
void Form1::WakeUp() {
  QMetaObject::invokeMethod(
      this, [] {}, Qt::QueuedConnection);
}

std::optional<std::u16string> Form1::ChooseFolder(const std::u16string& start) {
  const std::optional<QString> folder = dialogs_.ChooseFolder(this, Q(start));
  if (!folder) return std::nullopt;
  return folder->toStdU16String();
}

void Form1::ShowError(std::u16string_view message) { dialogs_.ShowError(this, Q(message)); }

PublishDialog* Form1::publish_dialog() const {
  return publish_dialog_ != nullptr && publish_dialog_->isVisible() ? publish_dialog_.data()
                                                                    : nullptr;
}

// The dialog is window-modal over the window and handled by the window's own event loop: this
// returns as soon as it is shown.
void Form1::OpenPublishDialog(CommandFrame& form, const std::u16string& root_folder) {
  if (PublishDialog* open = publish_dialog()) {
    open->raise();
    open->activateWindow();
    return;
  }
  publish_dialog_ = new PublishDialog(this, dialogs_, form, root_folder);
  connect(publish_dialog_, &PublishDialog::RunEnded, this, &Form1::CloseIfClosedDuringRun);
  publish_dialog_->show();
}

// Closing the window while a command runs stops the run at its next yield, or lets a placing
// that has begun finish; the window stays, showing "Wait...", until the run has ended. During a
// publish the user is asked first, and may keep both windows.
void Form1::closeEvent(QCloseEvent* event) {
  if (!frame_->FormClose()) {
    event->ignore();
    return;
  }
  if (frame_->busy()) {
    close_after_run_ = true;
    event->ignore();
    return;
  }
  if (PublishDialog* open = publish_dialog()) open->close();
  event->accept();
}

void Form1::contextMenuEvent(QContextMenuEvent* event) {
  QPoint where = event->globalPos();
  if (event->reason() == QContextMenuEvent::Keyboard) {
    // From the keyboard the menu opens at the control that has the focus.
    const QWidget* at = focusWidget() != nullptr ? focusWidget() : this;
    where = at->mapToGlobal(at->rect().center());
  }
  event->accept();
  const std::optional<MenuCommand> command = ChooseCommand(this, where);
  if (!command) return;
  frame_->MenuChosen(*command);
  CloseIfClosedDuringRun();
}

// Shift+F10 and the Menu key that no control took: a context menu from the keyboard for the
// control that has the focus, which a text box answers with its own edit menu and any other
// passes on to the window.
void Form1::keyPressEvent(QKeyEvent* event) {
  const bool shift_f10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
  if (!shift_f10 && event->key() != Qt::Key_Menu) {
    QWidget::keyPressEvent(event);
    return;
  }
  QWidget* target = focusWidget() != nullptr ? focusWidget() : this;
  const QPoint at = target->rect().center();
  QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at),
                         event->modifiers());
  QCoreApplication::sendEvent(target, &menu);
  event->accept();
}

}  // namespace orvandex
