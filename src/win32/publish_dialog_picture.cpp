// publish_dialog_picture PLACE: shows the Publish dialog of the Windows window with the sample
// fields, plan and progress of the documentation's pictures; writes where it stands on the screen
// into the file PLACE ("WIDTHxHEIGHT+LEFT+TOP") and keeps it shown until the file PLACE.done
// appears, while the picture of the screen is taken (under Wine: the X server's, with `import
// -window root -crop`). The dialog takes the resolution of the screen (under Wine: the prefix's
// LogPixels).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "frame/form_menu.h"
#include "test_support/publish_dialog_sample.h"
#include "test_support/site_folder.h"
#include "test_support/temp_folder.h"
#include "win32/form1_driver.h"
#include "win32/publish_dialog.h"

namespace orvandex {
namespace {

// Writes where `window` stands on the screen, caption and frame included, as a geometry of X
// ("WIDTHxHEIGHT+LEFT+TOP"), for the X server's own picture of the screen.
bool WritePlace(HWND window, const std::string& path) {
  RECT place;
  GetWindowRect(window, &place);
  FILE* out = std::fopen((path + ".part").c_str(), "w");
  if (out == nullptr) return false;
  std::fprintf(out, "%ldx%ld+%ld+%ld\n", place.right - place.left, place.bottom - place.top,
               place.left, place.top);
  return std::fclose(out) == 0 && std::rename((path + ".part").c_str(), path.c_str()) == 0;
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

int Draw(const std::string& path) {
  test_support::TempFolder site;
  test_support::MakeSite(site, {{"solaris.html", u"Солярис", u"Solaris", u"0"}});
  Form1Driver driver;
  driver.SetText(ControlId::kText1, site.root());
  driver.ChooseFromMenu(0, kFormMenu[2].caption);
  PublishDialog* dialog = driver.form().publish_dialog();
  if (dialog == nullptr) return 1;
  const test_support::PublishDialogSample sample = test_support::MakePublishDialogSample();
  dialog->SetFields(sample.fields);
  dialog->ShowPlan(sample.plan);
  dialog->ShowRunning(true);
  dialog->ShowStatusLine(sample.status_line);
  dialog->ShowProgress(sample.progress, sample.progress_line);
  // Until the screen shows it all.
  for (int k = 0; k < 30; ++k) {
    driver.form().ProcessPendingEvents();
    RedrawWindow(dialog->window(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!WritePlace(dialog->window(), path)) return 1;
  // The dialog stays, answering, until the picture has been taken.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!Exists(path + ".done") && std::chrono::steady_clock::now() < deadline) {
    driver.form().WaitForEvents(std::chrono::milliseconds(50));
  }
  dialog->ShowRunning(false);
  return Exists(path + ".done") ? 0 : 1;
}

}  // namespace
}  // namespace orvandex

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: publish_dialog_picture PLACE\n");
    return 2;
  }
  return orvandex::Draw(argv[1]);
}
