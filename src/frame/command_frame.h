// CommandFrame: what the window does when its controls are used, without any toolkit. It owns the
// program's tables and the Busy guard, runs "Make Indexes" and "Make search file" on the window
// thread with yields to the window, and lives as long as the window.
#pragma once

#include <cstdint>
#include <string_view>

#include "catalog/catalog.h"
#include "frame/form_view.h"
#include "platform/env.h"
#include "site/home_page_settings.h"

namespace orvandex {

class CommandFrame {
 public:
  // The load of the window: fills the letter table (the catalogue's own) and puts the default
  // root folder into the box. `view` must outlive the frame.
  CommandFrame(FormView& view, const Env& env);
  CommandFrame(const CommandFrame&) = delete;
  CommandFrame& operator=(const CommandFrame&) = delete;

  // Click of Command1, "Select": unless a command runs, the folder chooser opens in the box's
  // folder when it exists, and the chosen folder, with a final separator, replaces the box's
  // text; a cancelled chooser leaves the text as it was.
  void Command1Click();
  // Click of Command2, "Make Indexes", and of Command3, "Make search file": a click while a
  // command runs does nothing.
  void Command2Click();
  void Command3Click();
  // Change of Text2: Label3 shows the Windows-1251 code of the first character of `text` in
  // decimal, or nothing when there is no first character or it has no code.
  void Text2Change(std::u16string_view text);
  // The window is closing. A command that runs stops at its next yield and keeps nothing; no
  // message is shown for it.
  void FormClose();

  // Busy: 1 while a command runs, 0 otherwise.
  std::int16_t busy() const { return busy_; }
  const Catalog& catalog() const { return catalog_; }

 private:
  enum class Command { kMakeIndexes, kMakeSearchFile };

  void RunCommand(Command command);
  // False when a command runs already (the click is ignored); otherwise marks the window busy,
  // shows "Wait..." at once and yields once.
  bool BeginCommand();
  void EndCommand();
  // Processes the window's pending events; false when the window was closed meanwhile.
  bool YieldToWindow();

  FormView& view_;
  Env env_;
  HomePageSettings settings_;
  Catalog catalog_;
  std::int16_t busy_ = 0;  // Busy
  bool closing_ = false;   // the window was closed while a command ran
};

}  // namespace orvandex
