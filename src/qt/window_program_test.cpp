// The window program itself, as the desktop starts it: a request to stop (SIGTERM, SIGHUP,
// Ctrl-C in its terminal) closes the window as the close box does, and the program ends with
// the status of the request.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "test_support/child_process.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::ChildProcess;
using test_support::TempFolder;

TEST(WindowProgramTest, RequestToStopClosesTheWindowWithItsStatus) {
  struct Case {
    bool terminate;
    int status;
  };
  for (const Case& c : {Case{true, 143}, Case{false, 130}}) {
    TempFolder scratch;
    ChildProcess window(ORVANDEX_WINDOW_PROGRAM_PATH, {}, scratch.path(),
                        {"QT_QPA_PLATFORM=offscreen", "HOME=" + scratch.path().string()},
                        scratch.path() / "out.txt", scratch.path() / "err.txt");
    // The program is given time to start and show its window; a request that came before it
    // can answer would end it as the system does, without its status.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    window.Interrupt(c.terminate);
    EXPECT_EQ(window.Wait(), c.status) << scratch.Read("err.txt");
  }
}

}  // namespace
}  // namespace orvandex
