// Form1 in Qt: the program's one window on Linux, a view of the command frame. It builds its
// controls from the form layout, shows what the frame sets and forwards clicks, the probe's
// changes, the close of the window and the end of the session to it.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

#include "frame/command_frame.h"
#include "frame/form_layout.h"
#include "frame/form_view.h"
#include "platform/env.h"

class QCloseEvent;
class QContextMenuEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;

namespace orvandex {

class Form1Dialogs;
class PublishDialog;

class Form1 : public QWidget, public FormView {
  Q_OBJECT

 public:
  // The load of the window. `dialogs` must outlive the window.
  explicit Form1(Form1Dialogs& dialogs, const Env& env = Env::Default(), QWidget* parent = nullptr);
  ~Form1() override;

  const CommandFrame& frame() const { return *frame_; }
  CommandFrame& frame() { return *frame_; }
  // The Publish dialog while it is open, else nullptr.
  PublishDialog* publish_dialog() const;

  // FormView
  std::u16string RootFolderText() const override;
  void SetRootFolderText(std::u16string_view text) override;
  void ShowStatus(std::u16string_view text) override;
  void SetProbeCode(std::u16string_view text) override;
  // The form shows no progress of a run: its status label says "Wait..." until the run ends,
  // and the window has nothing outside the form that shows one on every desktop.
  void ShowRunProgress(int, int) override {}
  void EndRunProgress() override {}
  void ProcessPendingEvents() override;
  void WaitForEvents(std::chrono::milliseconds most) override;
  void WakeUp() override;
  std::optional<std::u16string> ChooseFolder(const std::u16string& start) override;
  void ShowError(std::u16string_view message) override;
  void OpenPublishDialog(CommandFrame& form, const std::u16string& root_folder) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // The menu of commands: a right-click on the form or on a label (which passes it on), the
  // Menu key, and Shift+F10, which the window turns into a context menu itself.
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private slots:
  // The session ends (log-off, shutdown): a command that runs stops as at a close, and the
  // session goes on only once it has ended.
  void OnSessionEnd();

 private:
  QWidget* Control(ControlId id) const { return controls_[static_cast<size_t>(id)]; }
  QLineEdit* Box(ControlId id) const;
  QLabel* Label(ControlId id) const;
  // Runs a command through the frame; a close that came during it closes the window now.
  void RunCommand(void (CommandFrame::*click)());
  // A command or a publish has ended: a close that came during it closes the window now.
  void CloseIfClosedDuringRun();

  Form1Dialogs& dialogs_;
  std::array<QWidget*, kControlCount> controls_{};
  std::unique_ptr<CommandFrame> frame_;
  QPointer<PublishDialog> publish_dialog_;
  bool close_after_run_ = false;  // closed while a command or a publish ran
};

}  // namespace orvandex
