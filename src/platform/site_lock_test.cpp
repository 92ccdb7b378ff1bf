#include "platform/site_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::TempFolder;

// A run that only reads takes no lock where there is no lock file, whether or not its folder
// exists (a missing site is for the run itself to report).
TEST(SiteLockTest, ReadingRunFindsNoLockWhereThereIsNoLockFile) {
  TempFolder temp;
  for (const std::u16string& path :
       {temp.root() + u"site.lock", temp.root() + SystemRelativeName(u"missing\\site.lock")}) {
    const SiteLock::Attempt attempt = LockSiteFile(path, SiteLock::Mode::kExisting);
    EXPECT_FALSE(attempt.lock);
    EXPECT_FALSE(attempt.held_elsewhere);
  }
}

TEST(SiteLockTest, HeldLockStopsEveryOtherAttemptUntilItIsDropped) {
  TempFolder temp;
  const std::u16string path = temp.root() + u"site.lock";
  SiteLock::Attempt run = LockSiteFile(path, SiteLock::Mode::kCreate);
  ASSERT_TRUE(run.lock);
  for (SiteLock::Mode mode : {SiteLock::Mode::kCreate, SiteLock::Mode::kExisting}) {
    const SiteLock::Attempt other = LockSiteFile(path, mode);
    EXPECT_FALSE(other.lock);
    EXPECT_TRUE(other.held_elsewhere);
  }
  run.lock.reset();
  // The writing run removed its lock file at its end.
  EXPECT_FALSE(temp.Exists("site.lock"));
  EXPECT_TRUE(LockSiteFile(path, SiteLock::Mode::kCreate).lock);
}

// Runs that race for one site's lock, each taking it, holding it for a moment and dropping it
// (which removes the lock file while another run may just have opened it): at most one holds
// it at any moment, and each gets it some time.
TEST(SiteLockTest, RacingRunsNeverHoldTheLockTogether) {
  TempFolder temp;
  const std::u16string path = temp.root() + u"site.lock";
  constexpr int kRuns = 8;
  constexpr int kTakes = 20;          // times each run takes the lock
  constexpr int kAttempts = 1000000;  // a bound, far beyond what the takes need
  std::atomic<int> holders{0};
  std::atomic<int> most_holders{0};
  std::vector<int> taken(kRuns);
  {
    std::vector<std::jthread> runs;
    for (int r = 0; r < kRuns; ++r) {
      runs.emplace_back([&, r] {
        for (int attempt_number = 0; taken[r] < kTakes && attempt_number < kAttempts;
             ++attempt_number) {
          const SiteLock::Attempt attempt = LockSiteFile(path, SiteLock::Mode::kCreate);
          if (!attempt.lock) continue;
          const int now = ++holders;
          int most = most_holders.load();
          while (now > most && !most_holders.compare_exchange_weak(most, now)) {
          }
          std::this_thread::yield();
          --holders;
          ++taken[r];
        }
      });
    }
  }
  EXPECT_EQ(most_holders.load(), 1);
  EXPECT_EQ(*std::min_element(taken.begin(), taken.end()), kTakes);
}

}  // namespace
}  // namespace orvandex
