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
};

}  // namespace orvandex::test_support
