// FormView: what the command frame asks of a window. Each window toolkit implements it over its
// own controls; the frame's tests implement it with a scripted fake. Every call but WakeUp()
// comes on the window thread (a command runs on a worker thread of the frame).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace orvandex {

class CommandFrame;

class FormView {
 public:
  virtual ~FormView() = default;

  // The text of the root folder box Text1, and setting it.
  virtual std::u16string RootFolderText() const = 0;
  virtual void SetRootFolderText(std::u16string_view text) = 0;

  // Sets the caption of the status label Label5 and repaints it at once.
  virtual void ShowStatus(std::u16string_view text) = 0;

  // How far the command that runs is: `done` of its `total` film pages read, or (0, 0) before
  // it has counted them. Comes at the start of every command and then as its pages are read;
  // the window may show it outside its form (a taskbar button), never in the form's controls.
  virtual void ShowRunProgress(int done, int total) = 0;
  // The command has ended, however it ended (done, failed or stopped): no progress is shown.
  // Comes before its error, if any, is shown.
  virtual void EndRunProgress() = 0;

  // Sets the caption of the probe label Label3.
  virtual void SetProbeCode(std::u16string_view text) = 0;

  // Processes the window's pending events once (the yield): repaints, clicks, key strokes and a
  // close of the window are handled before this returns.
  virtual void ProcessPendingEvents() = 0;

  // Waits until the window has an event to handle or `most` has passed, whichever comes first,
  // and then processes the pending events as ProcessPendingEvents() does. The frame calls it
  // again and again while a command runs, so the window answers at once throughout the run.
  virtual void WaitForEvents(std::chrono::milliseconds most) = 0;

  // Ends a WaitForEvents() that waits now, or the next one, at once. The one call that comes
  // from another thread: the frame's worker, when the command has ended.
  virtual void WakeUp() = 0;

  // Shows the folder chooser, modal to the window, opening in `start` (empty: a folder of the
  // chooser's own choice). The chosen folder, or nothing when the user cancelled.
  virtual std::optional<std::u16string> ChooseFolder(const std::u16string& start) = 0;

  // Tells the user why a command failed; returns when the user has closed the message.
  virtual void ShowError(std::u16string_view message) = 0;

  // Opens the Publish dialog for the site at `root_folder` (normalised), owned by the window
  // and modal to it: the window takes no input while it is open, but goes on painting and
  // answering. The dialog makes its PublishFrame with `form`. Returns once it is shown; when it
  // is open already it is brought to the front.
  virtual void OpenPublishDialog(CommandFrame& form, const std::u16string& root_folder) = 0;
};

}  // namespace orvandex
