// Form1Driver: the Windows window driven by the messages that the system sends when the user
// clicks and types, opens its menus, closes it or logs off, for the window tests (the shared
// contracts and the Win32 window's own). It owns the window, its dialogs, which answer as a test
// tells them, and the held file system of its runs. It watches the window thread's messages
// with a hook of that thread: the menus that open, to read and close them, and the progress
// that the Publish dialog shows. An act while a run is held runs on a thread of its own, as
// another program or the system meets the window; an act at the start of a command runs on the
// window thread.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows_api.h"
#include "test_support/held_file_system.h"
#include "test_support/window_driver.h"
#include "win32/form1.h"
#include "win32/form1_dialogs.h"
#include "win32/publish_dialog.h"

namespace orvandex {

// How long a message may wait for the window's answer before the window counts as hung: the
// time after which Windows marks a window "(Not Responding)". A hang guard, not a measure of
// speed.
inline constexpr UINT kHungAfterMs = 5000;

class Form1Driver : public test_support::WindowDriver {
 public:
  // Opens the window.
  Form1Driver();
  ~Form1Driver() override;
  Form1Driver(const Form1Driver&) = delete;
  Form1Driver& operator=(const Form1Driver&) = delete;

  Form1& form() { return *form_; }
  test_support::HeldFileSystem& files() { return files_; }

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

  // The Publish dialog's control. REQUIRES: the dialog is open.
  HWND PublishControlOf(PublishControl id);

 private:
  // Answers the window's dialogs as the test tells it and records what was asked.
  class FakeDialogs : public Form1Dialogs {
   public:
    std::optional<std::u16string> ChooseFolder(HWND, const std::u16string& start) override;
    void ShowError(HWND owner, std::u16string_view text) override;
    void ShowMessage(HWND, std::u16string_view text) override;
    bool Ask(HWND, PublishQuestion question, std::u16string_view text) override;
    std::optional<std::u16string> ChooseFile(HWND, PublishField field,
                                             const std::u16string& start) override;

    std::optional<std::u16string> chosen_folder;  // nothing: the chooser is cancelled
    std::vector<std::u16string> chooser_starts;
    std::vector<std::u16string> errors;
    std::vector<std::u16string> publish_errors;  // those over the Publish dialog
    std::vector<std::u16string> messages;
    std::map<PublishQuestion, bool> answers;  // none: "no"
    std::vector<std::u16string> questions;
    std::optional<std::u16string> chosen_file;
  };

  // A menu of the window, as the driver meets it once it has opened.
  struct MenuVisit {
    std::optional<char16_t> key;  // the access key to press in it; nothing: Escape
    std::vector<std::u16string> commands;
    bool closed = false;  // the key has been pressed
  };

  static LRESULT CALLBACK RunAct(HWND window, UINT message, WPARAM w, LPARAM l);
  // Sees each message that a window of the window thread has handled.
  static LRESULT CALLBACK Watch(int code, WPARAM w, LPARAM l);
  void Watched(const CWPRETSTRUCT& message);
  // Opens the menu in `way` as the user does; `visit` meets it.
  void OpenMenu(size_t way, MenuVisit& visit);
  void ClickPublishButton(PublishControl button);

  test_support::HeldFileSystem files_;
  FakeDialogs dialogs_;
  std::unique_ptr<Form1> form_;
  // A message-only window of the window thread that runs an act when a message of the thread's
  // queue reaches it.
  HWND acts_ = nullptr;
  Act at_start_;
  HHOOK watch_ = nullptr;
  MenuVisit* menu_visit_ = nullptr;  // while a menu is opened
  // The act of ClickPublishAndActAtProgress, and the files it waits for.
  Act at_progress_;
  size_t progress_files_ = 0;
};

}  // namespace orvandex
