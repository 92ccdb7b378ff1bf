// Form1Driver: the Qt window driven as its user and the desktop do, for the window tests (the
// shared contract and the Qt window's own). It owns the window, its dialogs, which answer as a
// test tells them, and the held file system of its runs. Every call comes on the window thread,
// and so does every act during a run.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "qt/form1.h"
#include "qt/form1_dialogs.h"
#include "test_support/held_file_system.h"
#include "test_support/window_driver.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvandex {

class Form1Driver : public test_support::WindowDriver {
 public:
  // Opens the window and waits until it is shown.
  Form1Driver();
  // Fails the test when an act has not run by now.
  ~Form1Driver() override;

  Form1& form() { return *form_; }
  QWidget* Widget(ControlId id);

  void OpenAgain() override;
  std::u16string Caption() override;
  double DotsPerInch() override;
  test_support::PixelRect ClientArea() override;
  test_support::PixelRect PlaceOf(ControlId control) override;
  std::u16string Text(ControlId control) override;
  std::optional<ControlId> Focused() override;
  ControlId NextInTabOrder(ControlId from) override;
  void Click(ControlId button) override;
  void Type(ControlId box, std::u16string_view text) override;
  void SetText(ControlId box, std::u16string_view text) override;
  void Close() override;
  bool IsOpen() override;
  bool Busy() override;
  bool Answers() override;
  std::vector<std::string> SessionEndWays() override;
  std::optional<bool> EndSession(size_t way, const Act& on_answer) override;
  void AnswerChooser(std::optional<std::u16string> folder) override;
  std::vector<std::u16string> ChooserStarts() override;
  std::vector<std::u16string> Errors() override;
  void ClickAndActAtStart(ControlId button, Act act) override;
  bool ClickAndActWhileHeld(ControlId button, Fault kind, std::u16string path_part,
                            Act act) override;

 private:
  // Answers the window's dialogs as the test tells it and records what was asked.
  class FakeDialogs : public Form1Dialogs {
   public:
    std::optional<QString> ChooseFolder(QWidget*, const QString& start) override;
    void ShowError(QWidget*, const QString& text) override;

    std::optional<QString> chosen_folder;  // nothing: the chooser is cancelled
    std::vector<QString> chooser_starts;
    std::vector<QString> errors;
  };

  // The acts still to come; one that is still queued when the driver goes does nothing.
  struct Acts {
    bool live = true;
    int pending = 0;
  };

  QPushButton* Button(ControlId id);

  test_support::HeldFileSystem files_;
  FakeDialogs dialogs_;
  std::unique_ptr<Form1> form_;
  std::shared_ptr<Acts> acts_ = std::make_shared<Acts>();
};

}  // namespace orvandex
