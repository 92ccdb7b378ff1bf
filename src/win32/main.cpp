// The window program on Windows. It reads no command line and no configuration.
#include "platform/windows_api.h"
// After windows.h, which they need.
#include <commctrl.h>
#include <objbase.h>

#include "win32/form1.h"
#include "win32/form1_dialogs.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The folder chooser is a COM object of the shell.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  // The controls in the look of the system, as the manifest asks for common controls 6.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  orvandex::SystemDialogs dialogs;
  orvandex::Form1 form(dialogs, /*ends_program=*/true);
  const int status = form.Run();
  CoUninitialize();
  return status;
}
