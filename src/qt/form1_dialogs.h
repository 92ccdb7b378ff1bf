// Form1Dialogs: the modal dialogs of the window, the folder chooser of "Select" and the box that
// reports a failed command. Behind an interface so that tests can answer them.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace orvandex {

class Form1Dialogs {
 public:
  virtual ~Form1Dialogs() = default;

  // The folder the user chose, or nothing when the chooser was cancelled. The chooser opens in
  // `start`; when it is empty, in a folder of its own choice.
  virtual std::optional<QString> ChooseFolder(QWidget* parent, const QString& start) = 0;
  // Tells the user why a command failed; returns when the user has closed the box.
  virtual void ShowError(QWidget* parent, const QString& text) = 0;
};

// The desktop's own folder chooser and message box.
class SystemDialogs final : public Form1Dialogs {
 public:
  std::optional<QString> ChooseFolder(QWidget* parent, const QString& start) override;
  void ShowError(QWidget* parent, const QString& text) override;
};

}  // namespace orvandex
