// The window program. It reads no command line and no configuration: the toolkit is given only
// the program's name. SIGTERM, SIGHUP and Ctrl-C in the terminal that started it close the
// window as its close box does: a command that runs stops and keeps nothing, or finishes its
// placing first; the program then ends with the status of the request.
#include <QApplication>
#include <QTimer>

#include "platform/interrupt.h"
#include "qt/form1.h"
#include "qt/form1_dialogs.h"

namespace {

// How often the window looks for a request to stop.
constexpr int kInterruptPollMilliseconds = 100;

}  // namespace

int main() {
  orvandex::CatchInterrupts();
  int argc = 1;
  char name[] = "orvandex";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("orvandex"));

  orvandex::SystemDialogs dialogs;
  orvandex::Form1 form(dialogs);
  QTimer interrupts;
  QObject::connect(&interrupts, &QTimer::timeout, &form, [&form] {
    if (orvandex::InterruptStatus() != 0) form.close();
  });
  interrupts.start(kInterruptPollMilliseconds);
  form.show();
  const int status = app.exec();
  return orvandex::InterruptStatus() != 0 ? orvandex::InterruptStatus() : status;
}
