#include "qt/form1_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>

namespace orvandex {

std::optional<QString> SystemDialogs::ChooseFolder(QWidget* parent, const QString& start) {
  const QString folder = QFileDialog::getExistingDirectory(parent, QString(), start);
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

void SystemDialogs::ShowError(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, parent != nullptr ? parent->windowTitle() : QString(), text);
}

}  // namespace orvandex
