// FormView: what the command frame asks of a window. Each window toolkit implements it over its
// own controls; the frame's tests implement it with a scripted fake. Every call comes on the
// window thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvandex {

class FormView {
 public:
  virtual ~FormView() = default;

  // The text of the root folder box Text1, and setting it.
  virtual std::u16string RootFolderText() const = 0;
  virtual void SetRootFolderText(std::u16string_view text) = 0;

  // Sets the caption of the status label Label5 and repaints it at once.
  virtual void ShowStatus(std::u16string_view text) = 0;

  // Sets the caption of the probe label Label3.
  virtual void SetProbeCode(std::u16string_view text) = 0;

  // Processes the window's pending events once (the yield): repaints, clicks, key strokes and a
  // close of the window are handled before this returns.
  virtual void ProcessPendingEvents() = 0;

  // Shows the folder chooser, modal to the window, opening in `start` (empty: a folder of the
  // chooser's own choice). The chosen folder, or nothing when the user cancelled.
  virtual std::optional<std::u16string> ChooseFolder(const std::u16string& start) = 0;

  // Tells the user why a command failed; returns when the user has closed the message.
  virtual void ShowError(std::u16string_view message) = 0;
};

}  // namespace orvandex
