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

// A look on a site without a lock file finds no run, whether or not its folder exists (a
// missing site is for the run itself to report), and makes no lock file.
TEST(SiteLockTest, LookFindsNoRunAndMakesNoFileWhereThereIsNoLockFile) {
  TempFolder temp;
  for (const std::u16string& path :
       {temp.root() + u"site.lock", temp.root() + SystemRelativeName(u"missing\\site.lock")}) {
    const SiteLock::Attempt look = LockSiteFile(path, SiteLock::Mode::kLook);
    EXPECT_FALSE(look.lock);
    EXPECT_FALSE(look.held_elsewhere);
  }
  EXPECT_EQ(temp.Snapshot(), "");
}

// A lock file that a killed run left and nobody holds: a look finds no run and leaves the file
// as it is, for the next writing run to take over and remove.
TEST(SiteLockTest, LookFindsNoRunInALockFileThatNobodyHolds) {
  TempFolder temp;
  temp.Write("site.lock", "");
  const SiteLock::Attempt look = LockSiteFile(temp.root() + u"site.lock", SiteLock::Mode::kLook);
  EXPECT_FALSE(look.lock);
  EXPECT_FALSE(look.held_elsewhere);
  EXPECT_TRUE(temp.Exists("site.lock"));
  SiteLock::Attempt run = LockSiteFile(temp.root() + u"site.lock", SiteLock::Mode::kCreate);
  ASSERT_TRUE(run.lock);
  run.lock.reset();
  EXPECT_FALSE(temp.Exists("site.lock"));
}

TEST(SiteLockTest, HeldLockStopsEveryOtherRunAndALookSeesItUntilItIsDropped) {
  TempFolder temp;
  const std::u16string path = temp.root() + u"site.lock";
  SiteLock::Attempt run = LockSiteFile(path, SiteLock::Mode::kCreate);
  ASSERT_TRUE(run.lock);
  const SiteLock::Attempt other = LockSiteFile(path, SiteLock::Mode::kCreate);
  EXPECT_FALSE(other.lock);
  EXPECT_TRUE(other.held_elsewhere);
  const SiteLock::Attempt look = LockSiteFile(path, SiteLock::Mode::kLook);
  EXPECT_FALSE(look.lock);
  EXPECT_TRUE(look.held_elsewhere);
  // The look took nothing: the run still holds its lock alone.
  EXPECT_TRUE(LockSiteFile(path, SiteLock::Mode::kCreate).held_elsewhere);
  run.lock.reset();
  // The writing run removed its lock file at its end.
  EXPECT_FALSE(temp.Exists("site.lock"));
  EXPECT_FALSE(LockSiteFile(path, SiteLock::Mode::kLook).held_elsewhere);
  EXPECT_TRUE(LockSiteFile(path, SiteLock::Mode::kCreate).lock);
}

// Looks without a pause while one run takes and drops the site's lock again and again (making
// and removing the lock file each time): the run gets the lock every time, and no look makes
// the lock file or keeps it.
TEST(SiteLockTest, LooksNeverRefuseARunThatTakesTheLock) {
  TempFolder temp;
  const std::u16string path = temp.root() + u"site.lock";
  constexpr int kLookers = 4;
  constexpr int kTakes = 2000;
  std::atomic<bool> done{false};
  int refused = 0;
  {
    std::vector<std::jthread> lookers;
    for (int l = 0; l < kLookers; ++l) {
      lookers.emplace_back([&] {
        while (!done) {
          LockSiteFile(path, SiteLock::Mode::kLook);
        }
      });
    }
    for (int take = 0; take < kTakes; ++take) {
      SiteLock::Attempt run = LockSiteFile(path, SiteLock::Mode::kCreate);
      if (!run.lock) ++refused;
      std::this_thread::yield();
    }
    done = true;
  }
  EXPECT_EQ(refused, 0);
  EXPECT_FALSE(temp.Exists("site.lock"));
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
