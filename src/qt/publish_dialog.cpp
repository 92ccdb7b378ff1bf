/*
 * Builds a window-modal dialog of labelled boxes, a read-only plan, a progress bar and a row of
 * buttons, and leaves the decisions to a PublishFrame. Clicks go to the frame, which reads and
 * changes the widgets through the PublishView overrides; text crosses that border as UTF-16 and is
 * converted to and from QString here. A run goes on inside the click handler that started it, so a
 * close that arrives meanwhile is only noted, and is carried out once the handler has returned.
 * The widgets have to exist before the frame is made and to outlast it.
 */
#include "qt/publish_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

#include "frame/publish_frame.h"
#include "qt/form1_dialogs.h"

namespace orvandex {
namespace {

// The steps of the progress bar: a run's bytes (or, when it sends none, its files) in
// thousandths.
constexpr int kProgressSteps = 1000;
// Room for a typical address and for a few lines of the plan, in characters and lines.
constexpr int kFieldWidthChars = 52;
constexpr int kPlanLines = 7;

// The order is shared: entry k here goes with kTrustLabels[k], trust_files_[k] and browse_[k], and
// TrustIndex has to give k for it. A new field needs its place in each of them and a larger
// kTrustFieldCount.
constexpr PublishField kTrustFields[] = {PublishField::kCaFile, PublishField::kKnownHosts,
                                         PublishField::kIdentity};
constexpr std::u16string_view kTrustLabels[] = {kCaFileLabel, kKnownHostsLabel, kIdentityLabel};

// The length is passed on because a view need not end in a null character.
QString Q(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Counts from kCaFile, so the enumerators of the trust fields have to follow each other in the
// order of kTrustFields. A field declared before kCaFile wraps round to a huge index, which
// ChooseFile catches with its bounds check.
size_t TrustIndex(PublishField field) {
  return static_cast<size_t>(field) - static_cast<size_t>(PublishField::kCaFile);
}

// A caption without its access key's "&", for a chooser's title.
QString PlainCaption(std::u16string_view caption) {
  // For example, "&Name:" becomes "Name"; only one colon at the very end is dropped.
  QString text = Q(caption);
  text.remove(QLatin1Char('&'));
  if (text.endsWith(QLatin1Char(':'))) text.chop(1);
  return text;
}

// Bytes decide when the run has any to send, files otherwise, and a run with neither total stays
// at 0. The checks for a total above zero also keep `part` from dividing by zero.
int ProgressValue(const PublishProgress& progress) {
  const auto part = [](uint64_t done, uint64_t total) {
    // Rounds down, so the bar is full only when everything is done: 3 of 8 gives 375, 1999 of 2000
    // gives 999. The cap keeps a count that overshoots its total at 1000.
    return static_cast<int>(std::min(done, total) * kProgressSteps / total);
  };
  if (progress.bytes_total > 0) return part(progress.bytes_done, progress.bytes_total);
  if (progress.files_total > 0) return part(progress.files_done, progress.files_total);
  return 0;
}

}  // namespace

PublishDialog::PublishDialog(QWidget* parent, Form1Dialogs& dialogs, CommandFrame& form,
                             std::u16string root_folder)
    : QDialog(parent), dialogs_(dialogs) {
  setObjectName(QStringLiteral("PublishDialog"));
  setWindowTitle(Q(kPublishDialogCaption));
  setWindowModality(Qt::WindowModal);
  // An accepted close deletes the dialog, so it has to be created with new.
  setAttribute(Qt::WA_DeleteOnClose);
  setSizeGripEnabled(true);
  auto* column = new QVBoxLayout(this);
  CreateFields(*column);
  CreateRunArea(*column);
  CreateButtons(*column);
  SetTabOrder();
  // Comes after the Create calls because the frame fills the fields through this view, and the
  // widget pointers are null until then.
  frame_ = std::make_unique<PublishFrame>(*this, form, std::move(root_folder));
  address_->setFocus();
}

// A run that still goes is stopped and waited for by the frame, while the widgets it shows
// are all still there.
PublishDialog::~PublishDialog() { frame_.reset(); }

QString PublishDialog::FieldName(PublishField field) {
  switch (field) {
    case PublishField::kAddress: return QStringLiteral("PublishAddress");
    case PublishField::kUser: return QStringLiteral("PublishUser");
    case PublishField::kPassword: return QStringLiteral("PublishPassword");
    case PublishField::kCaFile: return QStringLiteral("PublishCaFile");
    case PublishField::kKnownHosts: return QStringLiteral("PublishKnownHosts");
    case PublishField::kIdentity: return QStringLiteral("PublishIdentity");
  }
  // Reached only by a value that is none of the enumerators. Without a default label the compiler
  // can warn when a new one is left out of the switch.
  return {};
}

void PublishDialog::CreateFields(QVBoxLayout& column) {
  auto* grid = new QGridLayout;
  column.addLayout(grid);
  int row = 0;
  // Places only the label; the caller places the box, which spans two columns in the upper rows
  // but leaves the third column to Browse in the trust rows. The buddy makes the label's access
  // key move the focus to the box.
  const auto add_field = [&](PublishField field, std::u16string_view caption) {
    auto* box = new QLineEdit(this);
    box->setObjectName(FieldName(field));
    auto* label = new QLabel(Q(caption), this);
    label->setBuddy(box);
    grid->addWidget(label, row, 0);
    return box;
  };
  address_ = add_field(PublishField::kAddress, kAddressLabel);
  address_->setMinimumWidth(QFontMetrics(font()).averageCharWidth() * kFieldWidthChars);
  grid->addWidget(address_, row++, 1, 1, 2);
  user_ = add_field(PublishField::kUser, kUserLabel);
  grid->addWidget(user_, row++, 1, 1, 2);
  password_ = add_field(PublishField::kPassword, kPasswordLabel);
  password_->setEchoMode(QLineEdit::Password);
  grid->addWidget(password_, row++, 1, 1, 2);
  remember_ = new QCheckBox(Q(kRememberPasswordCaption), this);
  remember_->setObjectName(QStringLiteral("PublishRemember"));
  grid->addWidget(remember_, row++, 1, 1, 2);
  for (size_t k = 0; k < kTrustFieldCount; ++k) {
    const PublishField field = kTrustFields[k];
    trust_files_[k] = add_field(field, kTrustLabels[k]);
    grid->addWidget(trust_files_[k], row, 1);
    browse_[k] = new QPushButton(Q(kBrowseCaption), this);
    browse_[k]->setObjectName(FieldName(field) + QStringLiteral("Browse"));
    // Push buttons in a dialog are auto-default and would take the default role from Publish while
    // they have the focus.
    browse_[k]->setAutoDefault(false);
    connect(browse_[k], &QPushButton::clicked, this,
            [this, field] { frame_->BrowseClicked(field); });
    grid->addWidget(browse_[k], row++, 2);
  }
  grid->setColumnStretch(1, 1);
}

void PublishDialog::CreateRunArea(QVBoxLayout& column) {
  plan_ = new QPlainTextEdit(this);
  plan_->setObjectName(QStringLiteral("PublishPlan"));
  plan_->setReadOnly(true);
  // Has to follow setReadOnly, which sets the interaction flags itself; this adds selecting by
  // keyboard.
  plan_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  plan_->setTabChangesFocus(true);
  plan_->setMinimumHeight(QFontMetrics(plan_->font()).lineSpacing() * kPlanLines);
  column.addWidget(plan_, 1);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("PublishProgress"));
  progress_->setRange(0, kProgressSteps);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  column.addWidget(progress_);
  progress_line_ = new QLabel(this);
  progress_line_->setObjectName(QStringLiteral("PublishProgressLine"));
  // Plain text keeps a "<" or "&" in the line from being taken for markup.
  progress_line_->setTextFormat(Qt::PlainText);
  column.addWidget(progress_line_);
  status_line_ = new QLabel(this);
  status_line_->setObjectName(QStringLiteral("PublishStatusLine"));
  status_line_->setTextFormat(Qt::PlainText);
  status_line_->setWordWrap(true);
  column.addWidget(status_line_);
}

void PublishDialog::CreateButtons(QVBoxLayout& column) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  const auto add_button = [&](std::u16string_view caption, const char* name) {
    auto* button = new QPushButton(Q(caption), this);
    button->setObjectName(QString::fromLatin1(name));
    row->addWidget(button);
    return button;
  };
  show_plan_ = add_button(kShowPlanCaption, "PublishShowPlan");
  publish_ = add_button(kPublishCaption, "PublishPublish");
  cancel_ = add_button(kCloseCaption, "PublishCancel");
  // "Close" and "Cancel" take the same room, so the row stands still when a run begins.
  const QFontMetrics metrics(cancel_->font());
  // If "Cancel" measures 42 pixels and "Close" 34, the button gets 8 more than its present hint; a
  // shorter "Cancel" adds nothing.
  cancel_->setMinimumWidth(cancel_->sizeHint().width() +
                           std::max(0, metrics.horizontalAdvance(Q(kCancelCaption)) -
                                           metrics.horizontalAdvance(Q(kCloseCaption))));
  publish_->setDefault(true);
  column.addLayout(row);
  connect(show_plan_, &QPushButton::clicked, this,
          [this] { RunClicked(&PublishFrame::ShowPlanClicked); });
  connect(publish_, &QPushButton::clicked, this,
          [this] { RunClicked(&PublishFrame::PublishClicked); });
  connect(cancel_, &QPushButton::clicked, this, &PublishDialog::reject);
}

void PublishDialog::SetTabOrder() {
  const std::vector<QWidget*> order = {address_,        user_,      password_,       remember_,
                                       trust_files_[0], browse_[0], trust_files_[1], browse_[1],
                                       trust_files_[2], browse_[2], plan_,           show_plan_,
                                       publish_,        cancel_};
  // Each call ties only one pair, so the chain has to be built from first to last.
  for (size_t k = 1; k < order.size(); ++k) setTabOrder(order[k - 1], order[k]);
}

QLineEdit* PublishDialog::Box(PublishField field) const {
  switch (field) {
    case PublishField::kAddress: return address_;
    case PublishField::kUser: return user_;
    case PublishField::kPassword: return password_;
    case PublishField::kCaFile:
    case PublishField::kKnownHosts:
    case PublishField::kIdentity: return trust_files_[TrustIndex(field)];
  }
  // A value outside the enumerators gets the address box, so callers never receive null.
  return address_;
}

// `click` returns when its run has ended. If closeEvent put off a close meanwhile, it is made good
// here; the flag is cleared first, so that a close refused this time is not repeated after the
// next run.
void PublishDialog::RunClicked(void (PublishFrame::*click)()) {
  ((*frame_).*click)();
  emit RunEnded();
  if (close_after_run_ && !frame_->running()) {
    close_after_run_ = false;
    close();
  }
}

// Does not call QDialog::reject, so that Escape on an idle dialog also passes through closeEvent,
// where the frame can refuse.
void PublishDialog::reject() {
  if (frame_->running()) {
    frame_->CancelClicked();
  } else {
    close();
  }
}

// Closing the dialog during a run asks whether to stop it; the dialog then stays until the run
// has ended.
void PublishDialog::closeEvent(QCloseEvent* event) {
  if (!frame_->CloseRequested()) {
    event->ignore();
    return;
  }
  // The frame has agreed to the close but the run is still unwinding and uses the widgets. The
  // event is refused for now, and RunClicked closes the dialog later.
  if (frame_->running()) {
    close_after_run_ = true;
    event->ignore();
    return;
  }
  // The base handler is not called: it would call reject(), which leads back to close().
  event->accept();
}

PublishFields PublishDialog::Fields() const {
  PublishFields fields;
  fields.address = address_->text().toStdU16String();
  fields.user = user_->text().toStdU16String();
  fields.password = password_->text().toStdU16String();
  fields.remember_password = remember_->isChecked();
  fields.ca_file = Box(PublishField::kCaFile)->text().toStdU16String();
  fields.known_hosts = Box(PublishField::kKnownHosts)->text().toStdU16String();
  fields.identity = Box(PublishField::kIdentity)->text().toStdU16String();
  return fields;
}

void PublishDialog::SetFields(const PublishFields& fields) {
  address_->setText(Q(fields.address));
  user_->setText(Q(fields.user));
  password_->setText(Q(fields.password));
  remember_->setChecked(fields.remember_password);
  Box(PublishField::kCaFile)->setText(Q(fields.ca_file));
  Box(PublishField::kKnownHosts)->setText(Q(fields.known_hosts));
  Box(PublishField::kIdentity)->setText(Q(fields.identity));
}

// Selecting the whole text lets typing replace it. The box has to be enabled by then, since a
// disabled widget takes no focus.
void PublishDialog::FocusField(PublishField field) {
  QLineEdit* box = Box(field);
  box->setFocus(Qt::OtherFocusReason);
  box->selectAll();
}

// Cancel takes the focus before the boxes are disabled, because Qt moves the focus on from a
// widget that is disabled while holding it. The plan stays enabled, so it can be scrolled and
// copied during a run. The end of a run does not move the focus back.
void PublishDialog::ShowRunning(bool running) {
  // The keys go on working during the run: Escape and Enter reach Cancel.
  if (running) cancel_->setFocus(Qt::OtherFocusReason);
  for (QWidget* field : {static_cast<QWidget*>(address_), static_cast<QWidget*>(user_),
                         static_cast<QWidget*>(password_), static_cast<QWidget*>(remember_)}) {
    field->setEnabled(!running);
  }
  for (size_t k = 0; k < kTrustFieldCount; ++k) {
    trust_files_[k]->setEnabled(!running);
    browse_[k]->setEnabled(!running);
  }
  show_plan_->setEnabled(!running);
  publish_->setEnabled(!running);
  cancel_->setText(Q(running ? kCancelCaption : kCloseCaption));
}

void PublishDialog::ShowProgress(const PublishProgress& progress, std::u16string_view line) {
  progress_->setValue(ProgressValue(progress));
  progress_line_->setText(Q(line));
  // Emitted last, so that a listener finds the bar and the line already up to date.
  emit ProgressShown(progress.files_done);
}

void PublishDialog::ShowStatusLine(std::u16string_view text) { status_line_->setText(Q(text)); }

void PublishDialog::ShowPlan(std::u16string_view text) { plan_->setPlainText(Q(text)); }

bool PublishDialog::Ask(PublishQuestion question, std::u16string_view text) {
  return dialogs_.Ask(this, question, Q(text));
}

void PublishDialog::ShowMessage(std::u16string_view text) { dialogs_.ShowMessage(this, Q(text)); }

void PublishDialog::ShowError(std::u16string_view text) { dialogs_.ShowError(this, Q(text)); }

std::optional<std::u16string> PublishDialog::ChooseFile(PublishField field,
                                                        const std::u16string& start) {
  // A field that is not a trust file gets an empty title instead of reading past the labels. The
  // box is not changed here: the path goes back to the caller, and nullopt means that no file was
  // chosen.
  const size_t index = TrustIndex(field);
  const QString caption = index < kTrustFieldCount ? PlainCaption(kTrustLabels[index]) : QString();
  const std::optional<QString> file = dialogs_.ChooseFile(this, caption, Q(start));
  if (!file) return std::nullopt;
  return file->toStdU16String();
}

}  // namespace orvandex
