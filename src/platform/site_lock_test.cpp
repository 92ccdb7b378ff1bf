#include "platform/site_lock.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using testing::TempFolder;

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

}  // namespace
}  // namespace orvandex
