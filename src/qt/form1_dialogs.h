// Form1Dialogs: the modal dialogs of the window and of its Publish dialog: the folder chooser of
// "Select", the file chooser of a trust field's Browse button, the box that reports a failed
// command or publish, the publish's summary and its two-answer questions. Behind an interface so
// that tests can answer them.
#pragma once

#include <QString>
#include <optional>

#include "frame/publish_view.h"

class QWidget;

namespace orvandex {

class Form1Dialogs {
 public:
  virtual ~Form1Dialogs() = default;

  // The folder the user chose, or nothing when the chooser was cancelled. The chooser opens in
  // `start`; when it is empty, in a folder of its own choice.
  virtual std::optional<QString> ChooseFolder(QWidget* parent, const QString& start) = 0;
  // The file the user chose, or nothing when the chooser was cancelled; `caption` names what
  // the file is for, `start` is the file or folder it opens at (empty: one of its own choice).
  virtual std::optional<QString> ChooseFile(QWidget* parent, const QString& caption,
                                            const QString& start) = 0;
  // Tells the user why a command or a publish failed; returns when the user has closed the box.
  virtual void ShowError(QWidget* parent, const QString& text) = 0;
  // Tells the user how a publish went; returns when the user has closed the box.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // Asks `question`; true iff the user answered "Trust" (kTrustHost) or "Yes" (kCancelPublish).
  // The safe answer ("Cancel", "No") is the default.
  virtual bool Ask(QWidget* parent, PublishQuestion question, const QString& text) = 0;
};

// The desktop's own choosers and message boxes.
class SystemDialogs final : public Form1Dialogs {
 public:
  std::optional<QString> ChooseFolder(QWidget* parent, const QString& start) override;
  std::optional<QString> ChooseFile(QWidget* parent, const QString& caption,
                                    const QString& start) override;
  void ShowError(QWidget* parent, const QString& text) override;
  void ShowMessage(QWidget* parent, const QString& text) override;
  bool Ask(QWidget* parent, PublishQuestion question, const QString& text) override;
};

}  // namespace orvandex
