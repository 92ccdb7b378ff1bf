// WindowDriver: a window of the program as the behaviour tests drive it, the way a user and the
// system do: clicks and typing, the texts shown, the close box, the end of the session and the
// answers of the dialogs. Each window toolkit implements it over its own window; the tests of
// window_contract.h run on every implementation. A driver owns its window, the dialogs that the
// tests answer and the held file system that the window's runs use.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/form_layout.h"
#include "frame/publish_view.h"
#include "test_support/held_file_system.h"

namespace orvandex::test_support {

// A place in pixels of the window's client area.
struct PixelRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

class WindowDriver {
 public:
  using Fault = HeldFileSystem::Fault;
  // What a test does at a moment of a run. It may use the driver's Text(), Close(), Click(),
  // Answers(), IsOpen() and EndSession(); it runs on the window thread or on another thread,
  // as the toolkit lets a test meet its window at that moment.
  using Act = std::function<void()>;

  virtual ~WindowDriver() = default;

  // Replaces the window by a new one, as at the start of the program, with the same dialogs and
  // file system.
  virtual void OpenAgain() = 0;

  // The caption of the window's title bar.
  virtual std::u16string Caption() = 0;
  // The logical resolution of the window's screen, and the size of its client area in pixels.
  virtual double DotsPerInch() = 0;
  virtual PixelRect ClientArea() = 0;
  // Where `control` stands in the client area.
  virtual PixelRect PlaceOf(ControlId control) = 0;
  // The caption of a label or a button, the text of a box.
  virtual std::u16string Text(ControlId control) = 0;

  // The control that has the keyboard focus, and the one that Tab moves it to from `from`.
  virtual std::optional<ControlId> Focused() = 0;
  virtual ControlId NextInTabOrder(ControlId from) = 0;

  // Clicks `button` as the user does; returns once the window has handled the click, so after
  // the command that it starts has ended.
  virtual void Click(ControlId button) = 0;
  // Selects the whole text of `box` and types `text` over it, one key at a time (an empty text:
  // the Backspace key).
  virtual void Type(ControlId box, std::u16string_view text) = 0;
  // Puts `text` into `box` at once, as a paste does.
  virtual void SetText(ControlId box, std::u16string_view text) = 0;

  // The close box; returns once the window has handled it.
  virtual void Close() = 0;
  // True iff the window is open and shown.
  virtual bool IsOpen() = 0;
  // True iff the window's command frame runs a command.
  virtual bool Busy() = 0;
  // True iff the window handles an event that comes now (a repaint, a message from another
  // program) at once, before it counts as hung.
  virtual bool Answers() = 0;

  // The ways the system tells the window that the session ends, by name.
  virtual std::vector<std::string> SessionEndWays() = 0;
  // From inside an Act while a run is held: tells the window that the session ends in way
  // `way`, lets the run go on once the window has taken the news, and runs `on_answer` as soon
  // as the window answers, once the rest of the run is done. Returns whether it lets the
  // session end, or nothing when the window did not take the news before it counts as hung or
  // never answered.
  virtual std::optional<bool> EndSession(size_t way, const Act& on_answer) = 0;

  // The folder that the folder chooser answers from now on; nothing: the user cancels it.
  virtual void AnswerChooser(std::optional<std::u16string> folder) = 0;
  // The folders in which the chooser was opened, and the error messages shown, in order.
  virtual std::vector<std::u16string> ChooserStarts() = 0;
  virtual std::vector<std::u16string> Errors() = 0;

  // Clicks `button`; `act` runs on the window thread at the yield with which the command starts.
  virtual void ClickAndActAtStart(ControlId button, Act act) = 0;
  // Clicks `button`; once its run is held at the first call of `kind` on a path that contains
  // `path_part`, `act` runs while the window goes on handling its events, and then the run goes
  // on. False when the run was never held.
  virtual bool ClickAndActWhileHeld(ControlId button, Fault kind, std::u16string path_part,
                                    Act act) = 0;

  // The window's menus of commands.
  // The ways the user opens a menu of the window, by name: a right-click on the form, one on a
  // label, Shift+F10, the Menu key, and on Windows the system menu (Alt+Space).
  virtual std::vector<std::string> MenuWays() = 0;
  // Opens the menu in way `way` as the user does and returns the captions of its commands, in
  // order, with "&" before each access key (the system menu's own items left out); the menu is
  // closed again with Escape.
  virtual std::vector<std::u16string> MenuCommands(size_t way) = 0;
  // Opens the menu in way `way` and chooses the command whose caption is `caption` by its access
  // key; returns once the window has handled it: a command's run has ended, or the Publish
  // dialog is shown.
  virtual void ChooseFromMenu(size_t way, std::u16string_view caption) = 0;

  // The Publish dialog, as its user meets it. REQUIRES (but for PublishDialogOpen()): it is open.
  virtual bool PublishDialogOpen() = 0;
  // The text of a field, and typing `text` over it (a paste).
  virtual std::u16string PublishFieldText(PublishField field) = 0;
  virtual void SetPublishField(PublishField field, std::u16string_view text) = 0;
  // True iff the field takes input now (it does not while a run goes).
  virtual bool PublishFieldEnabled(PublishField field) = 0;
  // The "Remember the password" check box.
  virtual bool RememberPasswordChecked() = 0;
  virtual void SetRememberPassword(bool checked) = 0;
  // Clicks "Show plan" or "Publish"; returns once the run it starts has ended and the message
  // boxes it showed have been answered as the test told them.
  virtual void ClickShowPlan() = 0;
  virtual void ClickPublish() = 0;
  // Clicks "Publish"; `act` runs on the window thread, while the run goes on, as soon as the
  // dialog has shown progress of at least `files_done` files. Returns once the run has ended.
  // False when the dialog never showed such progress.
  virtual bool ClickPublishAndActAtProgress(size_t files_done, Act act) = 0;
  // Clicks "Cancel" ("Close" when no run goes); returns once the dialog has handled it.
  virtual void ClickPublishCancel() = 0;
  // The dialog's close box; returns once the dialog has handled it.
  virtual void ClosePublishDialog() = 0;
  // The plan's list, the progress line and the status line of the dialog.
  virtual std::u16string PublishPlanText() = 0;
  virtual std::u16string PublishProgressLine() = 0;
  virtual std::u16string PublishStatusLine() = 0;
  // The field that has the keyboard focus, if a field has it.
  virtual std::optional<PublishField> FocusedPublishField() = 0;
  // The answer that the dialog's questions of `question` get from now on (at first: "Trust" is
  // refused, a publish is not cancelled), and the texts of the questions asked, in order.
  virtual void AnswerPublishQuestion(PublishQuestion question, bool yes) = 0;
  virtual std::vector<std::u16string> PublishQuestions() = 0;
  // The summaries (ShowMessage) and the errors shown by the dialog, in order.
  virtual std::vector<std::u16string> PublishMessages() = 0;
  virtual std::vector<std::u16string> PublishErrors() = 0;
  // The file that a Browse button's chooser answers from now on; nothing: it is cancelled.
  virtual void AnswerFileChooser(std::optional<std::u16string> file) = 0;
  // Clicks the Browse button of `field`.
  virtual void ClickBrowse(PublishField field) = 0;
};

}  // namespace orvandex::test_support
