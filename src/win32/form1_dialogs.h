// Form1Dialogs: the modal dialogs of the Windows window and of its Publish dialog: the folder
// chooser of "Select", the file chooser of a trust field's "Browse…", the boxes that report a
// failed command or a publish's summary, and the questions of a publish. Behind an interface so
// that tests can answer them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "frame/publish_view.h"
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
  // Tells the user what a publish did; returns when the user has closed the box.
  virtual void ShowMessage(HWND owner, std::u16string_view text) = 0;
  // Asks `question` in `text`: true for "Trust" (kTrustHost) or "Yes" (kCancelPublish).
  virtual bool Ask(HWND owner, PublishQuestion question, std::u16string_view text) = 0;
  // The file for the trust field `field`, or nothing when the chooser was cancelled. The chooser
  // opens at `start` (a file, or empty: a folder of its own choice).
  virtual std::optional<std::u16string> ChooseFile(HWND owner, PublishField field,
                                                   const std::u16string& start) = 0;
};

// The system's choosers (IFileOpenDialog), message boxes and task dialog.
class SystemDialogs final : public Form1Dialogs {
 public:
  std::optional<std::u16string> ChooseFolder(HWND owner, const std::u16string& start) override;
  void ShowError(HWND owner, std::u16string_view text) override;
  void ShowMessage(HWND owner, std::u16string_view text) override;
  bool Ask(HWND owner, PublishQuestion question, std::u16string_view text) override;
  std::optional<std::u16string> ChooseFile(HWND owner, PublishField field,
                                           const std::u16string& start) override;
};

}  // namespace orvandex
