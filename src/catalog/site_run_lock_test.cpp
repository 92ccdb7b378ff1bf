#include "catalog/site_run_lock.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codec.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::TempFolder;

TEST(SiteRunLockTest, MissingRootIsNamedBeforeAnyLockIsTaken) {
  TempFolder temp;
  const std::u16string missing = temp.root() + SystemRelativeName(u"missing\\");
  try {
    LockSiteForRun(missing, {missing}, FileSystem::Default());
    ADD_FAILURE() << "a missing root was locked";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), Utf8(missing) + ": folder not found");
  }
  EXPECT_FALSE(temp.Exists("missing"));
}

TEST(SiteRunLockTest, LockFileGoesWithTheRunAndASecondRunIsRefusedMeanwhile) {
  TempFolder site;
  {
    const LockedSite run = LockSiteForRun(site.root(), {site.root()}, FileSystem::Default());
    EXPECT_TRUE(site.Exists(".orvandex.lock"));
    EXPECT_EQ(run.finished_pages, 0);
    try {
      LockSiteForRun(site.root(), {site.root()}, FileSystem::Default());
      ADD_FAILURE() << "a second run took the lock";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind(
                    Utf8(site.root()) + ": another run of Orvandex is using this site", 0),
                0u)
          << e.what();
    }
  }
  EXPECT_FALSE(site.Exists(".orvandex.lock"));
}

}  // namespace
}  // namespace orvandex
