// Form1Dialogs: the modal dialogs of the Windows window, the folder chooser of "Select" and the
// box that reports a failed command. Behind an interface so that tests can answer them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/windows_api.h"

namespace orvandex {

class Form1Dialogs {
 public:
  virtual ~Form1Dialogs() = default;

  // The folder the user chose, or nothing when the chooser was cancelled. The chooser opens in
  // `start`; when it is empty, in a folder of its own choice.
  virtual std::optional<std::u16string> ChooseFolder(HWND owner, const std::u16string& start) = 0;
  // Tells the user why a command failed; returns when the user has closed the box.
  virtual void ShowError(HWND owner, std::u16string_view text) = 0;
};

// The system's folder chooser (IFileOpenDialog for folders) and message box.
class SystemDialogs final : public Form1Dialogs {
 public:
  std::optional<std::u16string> ChooseFolder(HWND owner, const std::u16string& start) override;
  void ShowError(HWND owner, std::u16string_view text) override;
};

}  // namespace orvandex
