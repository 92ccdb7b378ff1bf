// CommandFrame: what the window does when its controls are used, without any toolkit. It owns the
// program's tables and the Busy guard, and runs "Make Indexes" and "Make search file" on a
// worker thread of its own while the window thread goes on handling the window's events, so the
// window answers throughout a run of any size. It lives as long as the window.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <string>
#include <string_view>
#include <thread>

#include "catalog/catalog.h"
#include "frame/form_menu.h"
#include "frame/form_view.h"
#include "platform/env.h"
#include "site/home_page_settings.h"

namespace orvandex {

class PublishFrame;

class CommandFrame {
 public:
  // The load of the window: puts the default root folder into the box; the frame's catalogue,
  // made with it, fills its own letter table. `view` must outlive the frame.
  CommandFrame(FormView& view, const Env& env);
  // A command that still runs is stopped as at FormClose() and waited for.
  ~CommandFrame();
  CommandFrame(const CommandFrame&) = delete;
  CommandFrame& operator=(const CommandFrame&) = delete;

  // "Select" (Command1) was clicked: unless a command runs, the folder chooser opens in the
  // box's folder when it exists, and the chosen folder, with a final separator, replaces the
  // box's text; a cancelled chooser leaves the text as it was.
  void SelectClicked();
  // "Make Indexes" (Command2) or "Make search file" (Command3) was clicked: a click while a
  // command runs does nothing. The command works on the frame's worker thread; the call returns
  // when it has ended, the window handling its events meanwhile (FormView::WaitForEvents) and
  // shown the film pages read (FormView::ShowRunProgress, then EndRunProgress).
  void MakeIndexesClicked();
  void MakeSearchFileClicked();
  // A command of the window's menu was chosen: "Make Indexes" and "Make search file" as their
  // buttons; "Publish…" opens the Publish dialog (FormView::OpenPublishDialog) for the site
  // that Text1 names, unless a command runs. A root folder that cannot be a site's is reported
  // as the commands report it, and no dialog opens.
  void MenuChosen(MenuCommand command);
  // The character-code probe's text (Text2) changed: Label3 shows the Windows-1251 code of the
  // first character of `text` in decimal, or nothing when there is no first character or it has
  // no code.
  void ProbeChanged(std::u16string_view text);
  // The window is closing. A command that runs stops at its next yield and keeps nothing; once
  // it has begun to put its pages in place it finishes that first. No message is shown for it.
  // During a publish the user is asked whether to stop it (PublishFrame::CloseRequested):
  // "No" keeps the window open and returns false. The window goes only when busy() is false
  // again.
  bool FormClose();
  // The session ends (the user logs off, the system shuts down): a command that runs stops as
  // at FormClose(), and the call returns only when it has ended, the window handling its events
  // meanwhile; then the site holds either none or all of the run's pages.
  void SessionEnd();

  // The Publish dialog's run begins and ends: in between the window shows "Wait...", counts as
  // busy and ignores its buttons, and a close or the end of the session goes to `publish`.
  // BeginPublish() is false, and nothing begins, while a command runs.
  bool BeginPublish(PublishFrame& publish);
  void EndPublish();

  // True iff a command or a publish runs: from its click until it has ended. Clicks meanwhile
  // do nothing.
  bool busy() const { return busy_; }
  const Env& env() const { return env_; }
  FormView& view() { return view_; }
  // REQUIRES: no command runs (the worker fills the tables).
  const Catalog& catalog() const { return catalog_; }

 private:
  enum class Command { kMakeIndexes, kMakeSearchFile };

  void RunCommand(Command command);
  // False when a command runs already (the click is ignored); otherwise marks the window busy,
  // shows "Wait..." at once and yields once.
  bool BeginCommand();
  void EndCommand();
  // Starts the command's own work on the worker thread, which touches no part of the view but
  // wakes it up at the end.
  void StartWorker(Command command, const std::u16string& root);
  void Work(Command command, const std::u16string& root);
  // Runs the command on the worker and handles the window's events until it has ended, showing
  // its progress from start to end; then hands on what it threw.
  void RunOnWorker(Command command, const std::u16string& root);
  // Handles the window's events until the command has ended, and shows its progress meanwhile.
  void WaitForWorker();
  // Shows the progress that the worker noted last, when the window has not shown it yet.
  void ShowNewProgress();

  FormView& view_;
  Env env_;
  HomePageSettings settings_;
  Catalog catalog_;
  bool busy_ = false;
  // The window was closed while a command ran: the worker's yields ask the run to stop.
  std::atomic<bool> closing_{false};
  // The film pages read of the command that runs, as the worker noted them at its yields and
  // as the window showed them last: done in the high half, total in the low one.
  std::atomic<uint64_t> progress_{0};
  uint64_t progress_shown_ = 0;
  std::thread worker_;
  std::future<void> ended_;          // the end of the command that runs, until it has been taken
  PublishFrame* publish_ = nullptr;  // the Publish dialog's run, while it goes
};

}  // namespace orvandex
