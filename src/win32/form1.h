// Form1 in Win32: the program's one window on Windows, a view of the command frame. It builds
// its controls from the form layout at the window's resolution, shows what the frame sets and
// forwards clicks, the probe's changes, the commands of its menus (the context menu and the
// system menu), the close of the window and the end of the session to it. It opens the Publish
// dialog, and gives the focus back to the control that had it when the window is activated
// again.
#pragma once

#include <array>
#include <memory>

#include "frame/command_frame.h"
#include "frame/form_layout.h"
#include "frame/form_view.h"
#include "platform/env.h"
#include "platform/windows_api.h"

namespace orvandex {

class Form1Dialogs;
class PublishDialog;
class TaskbarProgress;

class Form1 : public FormView {
 public:
  // The load of the window. `dialogs` must outlive the window. A window that `ends_program`
  // ends the message loop of the thread when it is destroyed.
  Form1(Form1Dialogs& dialogs, bool ends_program, const Env& env = Env::Default());
  ~Form1() override;
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  HWND window() const { return window_; }
  HWND Control(ControlId id) const { return controls_[static_cast<size_t>(id)]; }
  const CommandFrame& frame() const { return *frame_; }
  // The Publish dialog while it is open (or closed, until the window has deleted it), else
  // nullptr; the taskbar button's progress, of a command's run or of a publish.
  PublishDialog* publish_dialog() const { return publish_.get(); }
  const TaskbarProgress& taskbar() const { return *taskbar_; }

  // Runs the thread's message loop until the window is closed; the program's exit status.
  int Run();

  // FormView
  std::u16string RootFolderText() const override;
  void SetRootFolderText(std::u16string_view text) override;
  void ShowStatus(std::u16string_view text) override;
  void SetProbeCode(std::u16string_view text) override;
  // On the window's taskbar button: waiting until the film pages are counted, then how many
  // are read; nothing once the run has ended.
  void ShowRunProgress(int done, int total) override;
  void EndRunProgress() override;
  void ProcessPendingEvents() override;
  void WaitForEvents(std::chrono::milliseconds most) override;
  void WakeUp() override;
  std::optional<std::u16string> ChooseFolder(const std::u16string& start) override;
  void ShowError(std::u16string_view message) override;
  void OpenPublishDialog(CommandFrame& form, const std::u16string& root_folder) override;

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  void OnCommand(int control_id, int notification);
  // The context menu, at `where` on the screen, or for the keyboard (-1, -1) at the focused
  // control; the chosen command goes to the frame.
  void OnContextMenu(POINT where);
  // A command of the system menu; false for the system's own.
  bool OnSystemCommand(WPARAM command);
  void AddCommandsToSystemMenu();
  void OnClose();
  // The window was closed during a run, which has ended now: it goes.
  void DestroyIfClosedDuringRun();
  // The user logs off or the system shuts down: a command that runs stops as at a close, and
  // this returns when it has ended.
  void OnSessionEnd();
  void OnActivate(bool active);
  // Places the controls, and picks the font, at `dots_per_inch`.
  void LayControls(UINT dots_per_inch);
  // Passes a message to the window's keyboard handling (Tab between the controls) or on.
  void Dispatch(MSG& message);

  Form1Dialogs& dialogs_;
  bool ends_program_;
  DWORD thread_;  // the window thread
  HWND window_ = nullptr;
  std::array<HWND, kControlCount> controls_{};
  HFONT font_ = nullptr;
  std::unique_ptr<CommandFrame> frame_;
  std::unique_ptr<TaskbarProgress> taskbar_;
  std::unique_ptr<PublishDialog> publish_;  // goes before the frame, whose runs it uses
  HWND focus_ = nullptr;            // the control that had the focus when the window was left
  bool destroy_after_run_ = false;  // closed while a command or a publish ran
};

}  // namespace orvandex
