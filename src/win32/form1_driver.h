// Form1Driver: the Windows window driven by the messages that the system sends when the user
// clicks and types, closes it or logs off, for the window tests (the shared contract and the
// Win32 window's own). It owns the window, its dialogs, which answer as a test tells them, and
// the held file system of its runs. An act while a run is held runs on a thread of its own, as
// another program or the system meets the window; an act at the start of a command runs on the
// window thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows_api.h"
#include "test_support/held_file_system.h"
#include "test_support/window_driver.h"
#include "win32/form1.h"
#include "win32/form1_dialogs.h"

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

 private:
  // Answers the window's dialogs as the test tells it and records what was asked.
  class FakeDialogs : public Form1Dialogs {
   public:
    std::optional<std::u16string> ChooseFolder(HWND, const std::u16string& start) override;
    void ShowError(HWND, std::u16string_view text) override;

    std::optional<std::u16string> chosen_folder;  // nothing: the chooser is cancelled
    std::vector<std::u16string> chooser_starts;
    std::vector<std::u16string> errors;
  };

  static LRESULT CALLBACK RunAct(HWND window, UINT message, WPARAM w, LPARAM l);

  test_support::HeldFileSystem files_;
  FakeDialogs dialogs_;
  std::unique_ptr<Form1> form_;
  // A message-only window of the window thread that runs an act when a message of the thread's
  // queue reaches it.
  HWND acts_ = nullptr;
  Act at_start_;
};

}  // namespace orvandex
