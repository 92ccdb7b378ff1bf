// The window program. It reads no command line and no configuration: the toolkit is given only
// the program's name.
#include <QApplication>

#include "qt/form1.h"
#include "qt/form1_dialogs.h"

int main() {
  int argc = 1;
  char name[] = "orvandex";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("orvandex"));

  orvandex::SystemDialogs dialogs;
  orvandex::Form1 form(dialogs);
  form.show();
  return app.exec();
}
