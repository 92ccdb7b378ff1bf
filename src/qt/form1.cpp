#include "qt/form1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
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

Form1::~Form1() = default;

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

// Closing the window while a command runs stops the run at its next yield, or lets a placing
// that has begun finish; the window stays, showing "Wait...", until the run has ended.
void Form1::closeEvent(QCloseEvent* event) {
  frame_->FormClose();
  if (frame_->busy()) {
    close_after_run_ = true;
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace orvandex
