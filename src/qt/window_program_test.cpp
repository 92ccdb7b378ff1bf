// The window program itself, as the desktop starts it: a request to stop (SIGTERM, SIGHUP,
// Ctrl-C in its terminal) closes the window as the close box does, and the program ends with
// the status of the request.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "test_support/child_process.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::ChildProcess;
using test_support::TempFolder;

// True iff the process `id` has a handler of its own for SIGTERM, SIGINT and SIGHUP, as Linux
// tells in the caught-signals mask of /proc/ID/status.
bool CatchesRequestsToStop(long id) {
  std::ifstream status("/proc/" + std::to_string(id) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("SigCgt:")) continue;
    const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
    const auto has = [&](int signal) { return (caught >> (signal - 1)) & 1; };
    return has(1) && has(2) && has(15);  // SIGHUP, SIGINT, SIGTERM
  }
  return false;
}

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
    // A request that came before the program can answer it would end it as the system does,
    // without its status: wait until it has its handlers.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!CatchesRequestsToStop(window.Id()) && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(CatchesRequestsToStop(window.Id()));
    window.Interrupt(c.terminate);
    EXPECT_EQ(window.Wait(), c.status) << scratch.Read("err.txt");
  }
}

}  // namespace
}  // namespace orvandex
