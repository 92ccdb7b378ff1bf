/*
 * Puts the program's questions and messages to the user through Qt's standard dialogs. Each call
 * blocks in a nested event loop until the user answers, so other events of the program are handled
 * meanwhile. A cancelled choice comes back as nullopt and a dismissed question as false.
 */
#include "qt/form1_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include "frame/publish_frame.h"

namespace orvandex {
namespace {

// The length is passed because a string_view need not end in a null character.
QString Q(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QString TitleOf(QWidget* parent) { return parent != nullptr ? parent->windowTitle() : QString(); }

// "Trust" or "Cancel", with Cancel the default: a host is trusted only by a deliberate choice.
bool AskToTrust(QWidget* parent, const QString& text) {
  // Starts with no standard buttons, so the box holds just the two added below.
  QMessageBox box(QMessageBox::Warning, TitleOf(parent), text, QMessageBox::NoButton, parent);
  QPushButton* trust = box.addButton(Q(kTrustCaption), QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(cancel);
  // Escape or closing the box counts as Cancel.
  box.setEscapeButton(cancel);
  box.exec();
  // Compares the button itself, since the result of exec() is not a standard button code when a
  // custom button was clicked.
  return box.clickedButton() == trust;
}

}  // namespace

std::optional<QString> SystemDialogs::ChooseFolder(QWidget* parent, const QString& start) {
  const QString folder = QFileDialog::getExistingDirectory(parent, QString(), start);
  // Qt reports a cancelled dialog as an empty string.
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

std::optional<QString> SystemDialogs::ChooseFile(QWidget* parent, const QString& caption,
                                                 const QString& start) {
  const QString file = QFileDialog::getOpenFileName(parent, caption, start);
  if (file.isEmpty()) return std::nullopt;
  return file;
}

void SystemDialogs::ShowError(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, TitleOf(parent), text);
}

void SystemDialogs::ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, TitleOf(parent), text);
}

// No is the default for cancelling a publish, so pressing Enter at once lets it go on.
bool SystemDialogs::Ask(QWidget* parent, PublishQuestion question, const QString& text) {
  switch (question) {
    case PublishQuestion::kTrustHost: return AskToTrust(parent, text);
    case PublishQuestion::kCancelPublish:
      return QMessageBox::question(parent, TitleOf(parent), text,
                                   QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::No) == QMessageBox::Yes;
  }
  // Reached only by a value outside the enumerators, which is answered as a refusal.
  return false;
}

}  // namespace orvandex
