// PublishDialog: the Publish dialog of the Qt window, a view of its PublishFrame. Form1 opens it
// window-modal over itself without a blocking loop of its own; it lives until it is closed
// (then it deletes itself) or the window goes. Its message boxes and file chooser are the
// window's Form1Dialogs.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "frame/publish_view.h"

class QCheckBox;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace orvandex {

class CommandFrame;
class Form1Dialogs;
class PublishFrame;

class PublishDialog : public QDialog, public PublishView {
  Q_OBJECT

 public:
  // The dialog of the site at `root_folder`, its fields filled by its frame. `parent` is the
  // window, `dialogs` the window's dialogs, `form` its command frame; all outlive the dialog.
  PublishDialog(QWidget* parent, Form1Dialogs& dialogs, CommandFrame& form,
                std::u16string root_folder);
  ~PublishDialog() override;

  PublishFrame& frame() { return *frame_; }
  // The object name of a field's box ("PublishAddress", ...), by which tests find it.
  static QString FieldName(PublishField field);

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

 signals:
  // The dialog shows new progress of a run: `files_done` files sent or deleted so far.
  void ProgressShown(qulonglong files_done);
  // A run of "Show plan" or "Publish" has ended, its messages closed.
  void RunEnded();

 public slots:
  // Escape and the Cancel/Close button: Cancel stops a run, Close closes the dialog.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  static constexpr size_t kTrustFieldCount = 3;

  // The dialog's parts, top to bottom, in `column`.
  void CreateFields(QVBoxLayout& column);
  void CreateRunArea(QVBoxLayout& column);
  void CreateButtons(QVBoxLayout& column);
  void SetTabOrder();
  QLineEdit* Box(PublishField field) const;
  // Runs "Show plan" or "Publish" through the frame; a close that came during it closes the
  // dialog now.
  void RunClicked(void (PublishFrame::*click)());

  Form1Dialogs& dialogs_;
  QLineEdit* address_ = nullptr;
  QLineEdit* user_ = nullptr;
  QLineEdit* password_ = nullptr;
  QCheckBox* remember_ = nullptr;
  std::array<QLineEdit*, kTrustFieldCount> trust_files_{};
  std::array<QPushButton*, kTrustFieldCount> browse_{};
  QPlainTextEdit* plan_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* progress_line_ = nullptr;
  QLabel* status_line_ = nullptr;
  QPushButton* show_plan_ = nullptr;
  QPushButton* publish_ = nullptr;
  QPushButton* cancel_ = nullptr;  // "Cancel" during a run, "Close" otherwise
  std::unique_ptr<PublishFrame> frame_;
  bool close_after_run_ = false;  // closed while a run went
};

}  // namespace orvandex
