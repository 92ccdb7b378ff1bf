/*
 * Calls LockSiteForRun on temporary folders and checks both the message of a refusal and what is
 * left on disk. Each refusal has the same form: ADD_FAILURE marks a call that returned, and the
 * catch block compares the text of the Error.
 */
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
    LockSiteForRun(missing, FileSystem::Default());
    ADD_FAILURE() << "a missing root was locked";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), Utf8(missing) + ": folder not found");
  }
  // RequireFolder comes before the folders are pinned and the lock file is created, so a refusal
  // here leaves nothing behind.
  EXPECT_FALSE(temp.Exists("missing"));
}

TEST(SiteRunLockTest, LockFileGoesWithTheRunAndASecondRunIsRefusedMeanwhile) {
  TempFolder site;
  {
    // The result needs a name: it owns the lock until the inner block ends, and a discarded one
    // would free the site before the second call.
    const LockedSite run = LockSiteForRun(site.root(), FileSystem::Default());
    EXPECT_TRUE(site.Exists(".orvandex.lock"));
    EXPECT_EQ(run.finished_pages, 0);
    try {
      LockSiteForRun(site.root(), FileSystem::Default());
      ADD_FAILURE() << "a second run took the lock";
    } catch (const Error& e) {
      // Searching backwards from position 0 can match only at the start, so the message must begin
      // with the root folder, while the advice after this part may change.
      EXPECT_EQ(std::string(e.what()).rfind(
                    Utf8(site.root()) + ": another run of Orvandex is using this site", 0),
                0u)
          << e.what();
    }
  }
  EXPECT_FALSE(site.Exists(".orvandex.lock"));
}

// A site folder from an archive or another account may hold a forged placing record: an entry
// that names anything but a page that runs write makes the whole record damaged, and nothing
// of the site, nor of a folder beside it, is touched.
TEST(SiteRunLockTest, ForgedPlacingRecordIsRefusedAndNothingIsTouched) {
  const struct {
    const char* what;
    std::string target;  // the folder of the staged and backup names too
    std::string name;
  } cases[] = {
      {"a film page", "files", "a.html"},
      {"an asset of the author's", "covers", "a.jpg"},
      {"the film folder itself", "", "files"},
      {"the site's lock file", "", ".orvandex.lock"},
      {"a page in a folder beside the site", "..", "victim.html"},
      {"a page in the index folder of another name", "indexes", "victim.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    temp.Write("outside/victim.html", "the canary");
    temp.Write("outside/.orvandex-1-1-1.tmp", "the canary's neighbour");
    temp.Write("site/files/a.html", "a film");
    temp.Write("site/covers/a.jpg", "a picture");
    temp.Write("site/indexes/ask.html", "a page");
    // An empty target adds no slash, so the entry lies in the root itself ("files"); "covers"
    // gives "covers/a.jpg", and ".." gives "../victim.html".
    const std::string folder = c.target.empty() ? "" : c.target + "/";
    temp.Write("site/" + folder + ".orvandex-1-1-1.tmp", "forged bytes");
    const std::string record = "orvandex placing record 2\n1\n" + folder + c.name + "\t" + folder +
                               ".orvandex-1-1-1.tmp\t" + folder +
                               ".orvandex-1-1-10.tmp\t12\tff\nend\n";
    temp.Write("site/.orvandex.placing", record);
    // Taken once the record is in place, so the later comparison expects the record to survive and
    // the lock file, made before the record is read, to be gone.
    const std::string before = temp.Snapshot();
    const std::u16string root = temp.root() + SystemRelativeName(u"site\\");
    try {
      LockSiteForRun(root, FileSystem::Default());
      ADD_FAILURE() << "the record was obeyed";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(": the record of an unfinished placing is damaged ("),
                std::string::npos)
          << e.what();
    }
    EXPECT_EQ(temp.Snapshot(), before);
  }
}

}  // namespace
}  // namespace orvandex
