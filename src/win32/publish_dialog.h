// PublishDialog: the Publish dialog of the Windows window, a native dialog window of its own
// class owned by Form1, in the system's message font and laid out in dialog units at the
// resolution of its screen. It is window-modal without a loop of its own: the owner is disabled
// while it is open, and the thread's loop (Form1's) passes its messages to IsDialogMessage. It
// owns its PublishFrame; it lives from Form1's OpenPublishDialog until it is closed (or Form1
// goes), and its window goes before it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "frame/command_frame.h"
#include "frame/publish_frame.h"
#include "frame/publish_view.h"
#include "platform/windows_api.h"

namespace orvandex {

class Form1Dialogs;
class TaskbarProgress;

// The controls of the dialog, in their tab order.
enum class PublishControl {
  kAddressLabel,
  kAddress,
  kUserLabel,
  kUser,
  kPasswordLabel,
  kPassword,
  kRememberPassword,
  kCaFileLabel,
  kCaFile,
  kCaFileBrowse,
  kKnownHostsLabel,
  kKnownHosts,
  kKnownHostsBrowse,
  kIdentityLabel,
  kIdentity,
  kIdentityBrowse,
  kPlan,
  kProgressBar,
  kProgressLine,
  kStatusLine,
  kShowPlan,
  kPublish,  // the default button
  kCancel,   // "Cancel" while a run goes, else "Close"; Escape
};
inline constexpr size_t kPublishControlCount = static_cast<size_t>(PublishControl::kCancel) + 1;

class PublishDialog final : public PublishView {
 public:
  // What the dialog tells its owner: it has gone (the owner may delete it), a run has ended.
  struct OwnerNotes {
    std::function<void()> closed;
    std::function<void()> run_ended;
  };

  // Shows the dialog over `owner` and disables the owner. `dialogs`, `taskbar` and `form` must
  // outlive the dialog.
  PublishDialog(HWND owner, Form1Dialogs& dialogs, TaskbarProgress& taskbar, CommandFrame& form,
                std::u16string root_folder, OwnerNotes notes);
  ~PublishDialog() override;
  PublishDialog(const PublishDialog&) = delete;
  PublishDialog& operator=(const PublishDialog&) = delete;

  // The dialog's window; nullptr once it has been closed.
  HWND window() const { return window_; }
  HWND Control(PublishControl id) const { return controls_[static_cast<size_t>(id)]; }
  HWND FieldControl(PublishField field) const;
  PublishFrame& frame() { return *frame_; }

  // PublishView
  PublishFields Fields() const override;
  void SetFields(const PublishFields& fields) override;
  void FocusField(PublishField field) override;
  void ShowRunning(bool running) override;
  void ShowProgress(const PublishProgress& progress, std::u16string_view line) override;
  void ShowStatusLine(std::u16string_view text) override;
  void ShowPlan(std::u16string_view text) override;
  bool Ask(PublishQuestion question, std::u16string_view text) override;
  void ShowMessage(std::u16string_view text) override;
  void ShowError(std::u16string_view text) override;
  std::optional<std::u16string> ChooseFile(PublishField field,
                                           const std::u16string& start) override;

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  void CreateControls();
  // Places the controls, and picks the font, at `dots_per_inch`; the dialog takes the size they
  // need, its top left corner staying where it is.
  void LayControls(UINT dots_per_inch);
  void OnCommand(int control_id);
  // A run of "Show plan" or "Publish": once it has ended, a close asked for meanwhile is done.
  void RunClicked(void (PublishFrame::*clicked)());
  void OnClose();
  // Enables the owner again and destroys the window.
  void Close();

  HWND owner_;
  Form1Dialogs& dialogs_;
  TaskbarProgress& taskbar_;
  OwnerNotes notes_;
  HWND window_ = nullptr;
  std::array<HWND, kPublishControlCount> controls_{};
  HFONT font_ = nullptr;
  HWND focus_before_run_ = nullptr;
  bool close_after_run_ = false;  // closed during a run, and the run stops
  std::unique_ptr<PublishFrame> frame_;
};

}  // namespace orvandex
