// Form1Driver: the Qt window driven as its user and the desktop do, for the window tests (the
// shared contract and the Qt window's own). It owns the window, its dialogs, which answer as a
// test tells them, and the held file system of its runs. Every call comes on the window thread,
// and so does every act during a run.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "qt/form1.h"
#include "qt/form1_dialogs.h"
#include "test_support/held_file_system.h"
#include "test_support/window_driver.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace orvandex {

class PublishDialog;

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

  std::vector<std::string> MenuWays() override;
  std::vector<std::u16string> MenuCommands(size_t way) override;
  void ChooseFromMenu(size_t way, std::u16string_view caption) override;

  bool PublishDialogOpen() override;
  std::u16string PublishFieldText(PublishField field) override;
  void SetPublishField(PublishField field, std::u16string_view text) override;
  bool PublishFieldEnabled(PublishField field) override;
  bool RememberPasswordChecked() override;
  void SetRememberPassword(bool checked) override;
  void ClickShowPlan() override;
  void ClickPublish() override;
  bool ClickPublishAndActAtProgress(size_t files_done, Act act) override;
  void ClickPublishCancel() override;
  void ClosePublishDialog() override;
  std::u16string PublishPlanText() override;
  std::u16string PublishProgressLine() override;
  std::u16string PublishStatusLine() override;
  std::optional<PublishField> FocusedPublishField() override;
  void AnswerPublishQuestion(PublishQuestion question, bool yes) override;
  std::vector<std::u16string> PublishQuestions() override;
  std::vector<std::u16string> PublishMessages() override;
  std::vector<std::u16string> PublishErrors() override;
  void AnswerFileChooser(std::optional<std::u16string> file) override;
  void ClickBrowse(PublishField field) override;

  // The open Publish dialog (a test failure when none is open), and one of its widgets by its
  // object name.
  PublishDialog* Dialog();
  QWidget* DialogWidget(const QString& name);

  // The files that the Browse choosers were opened at, in order.
  std::vector<std::u16string> FileChooserStarts();

 private:
  // Answers the window's dialogs as the test tells it and records what was asked; what the
  // Publish dialog shows is kept apart from what the window shows.
  class FakeDialogs : public Form1Dialogs {
   public:
    std::optional<QString> ChooseFolder(QWidget*, const QString& start) override;
    std::optional<QString> ChooseFile(QWidget*, const QString& caption,
                                      const QString& start) override;
    void ShowError(QWidget* parent, const QString& text) override;
    void ShowMessage(QWidget*, const QString& text) override;
    bool Ask(QWidget*, PublishQuestion question, const QString& text) override;

    std::optional<QString> chosen_folder;  // nothing: the chooser is cancelled
    std::optional<QString> chosen_file;    // likewise for the Browse buttons' chooser
    std::vector<QString> chooser_starts;
    std::vector<QString> file_chooser_starts;
    std::vector<QString> errors;
    std::vector<QString> publish_errors;
    std::vector<QString> publish_messages;
    std::vector<QString> questions;
    std::map<PublishQuestion, bool> answers;  // none: "Cancel" or "No"
  };

  // The acts still to come; one that is still queued when the driver goes does nothing.
  struct Acts {
    bool live = true;
    int pending = 0;
  };

  QPushButton* Button(ControlId id);
  // Opens the menu in way `way`; `at_popup` runs with the menu as soon as it is shown, and must
  // close it. False when no menu was shown.
  bool OpenMenu(size_t way, const std::function<void(QMenu&)>& at_popup);

  test_support::HeldFileSystem files_;
  FakeDialogs dialogs_;
  std::unique_ptr<Form1> form_;
  std::shared_ptr<Acts> acts_ = std::make_shared<Acts>();
};

}  // namespace orvandex
