// StalledRun: a "Make Indexes" run in another process (the program stalled_run), stopped at a
// chosen point of its work until the test lets it go on, kills it or asks it to stop.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support/child_process.h"
#include "test_support/temp_folder.h"

namespace orvandex::test_support {

// The date and the collation of TestSite (5 March 2006, Russian) for a run in another process.
inline const std::vector<std::string> kSameDateAndCollation = {"SOURCE_DATE_EPOCH=1141516800",
                                                               "LC_ALL=ru_RU.UTF-8"};

class StalledRun {
 public:
  // Starts `program` on the site in `site_folder` and waits until it has reached `stop` (see
  // stalled_run_main.cpp for the stops).
  StalledRun(const std::filesystem::path& program, const std::filesystem::path& site_folder,
             const std::string& stop = "at-last-genre-page")
      : stalled_(signals_.path() / "stalled"),
        go_(signals_.path() / "go"),
        child_(program, {site_folder.string() + "/", stalled_.string(), go_.string(), stop},
               signals_.path(), kSameDateAndCollation, signals_.path() / "out.txt",
               signals_.path() / "err.txt") {
    namespace fs = std::filesystem;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(stalled_) && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(fs::exists(stalled_)) << "the run did not reach its stop " << stop;
  }

  void Kill() { child_.Kill(); }
  void Interrupt(bool terminate) { child_.Interrupt(terminate); }
  // Lets the run go on and waits for its exit status.
  int Finish() {
    std::ofstream(go_).put('\n');
    return child_.Wait();
  }
  int Wait() { return child_.Wait(); }
  std::string ErrorOutput() const { return signals_.Read("err.txt"); }

 private:
  TempFolder signals_;
  std::filesystem::path stalled_;
  std::filesystem::path go_;
  ChildProcess child_;
};

}  // namespace orvandex::test_support
