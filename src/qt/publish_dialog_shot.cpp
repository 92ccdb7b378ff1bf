// Draws the Publish dialog in the middle of a publish, with the sample fields, plan and progress
// of the documentation's pictures, into the PNG file named on the command line: the pictures of
// the dialog in docs/ (scripts/publish-dialog-screenshots.sh runs it at each resolution). The
// window's dialogs are never shown, nothing is sent anywhere and nothing is written but the
// picture.
#include <QApplication>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <cstdio>

#include "qt/form1.h"
#include "qt/form1_dialogs.h"
#include "qt/publish_dialog.h"
#include "test_support/publish_dialog_sample.h"

namespace {

// The tallest the dialog is made for the picture, in lines of the plan beyond its own height.
constexpr int kMostLinesAdded = 40;

// Makes the dialog, which the user may resize, just tall enough that its plan shows every line
// without scrolling, as a user would to read it all.
void ShowWholePlan(QDialog& dialog) {
  auto* plan = dialog.findChild<QPlainTextEdit*>(QStringLiteral("PublishPlan"));
  if (plan == nullptr) return;
  const int line = plan->fontMetrics().lineSpacing();
  for (int k = 0; k < kMostLinesAdded && plan->verticalScrollBar()->maximum() > 0; ++k) {
    dialog.resize(dialog.width(), dialog.height() + line);
    QApplication::processEvents();
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: publish_dialog_shot PICTURE.png\n");
    return 2;
  }
  orvandex::SystemDialogs dialogs;
  orvandex::Form1 form(dialogs);
  form.OpenPublishDialog(form.frame(), form.RootFolderText());
  orvandex::PublishDialog* dialog = form.publish_dialog();
  // The dialog takes its place and the focus before the run begins, as on a desktop.
  QApplication::processEvents();
  const orvandex::test_support::PublishDialogSample sample =
      orvandex::test_support::MakePublishDialogSample();
  dialog->SetFields(sample.fields);
  dialog->ShowPlan(sample.plan);
  dialog->ShowRunning(true);
  dialog->ShowStatusLine(sample.status_line);
  dialog->ShowProgress(sample.progress, sample.progress_line);
  dialog->adjustSize();
  QApplication::processEvents();
  ShowWholePlan(*dialog);
  return dialog->grab().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
