// Failed runs that only POSIX permissions can make: a film page nobody may read and an index
// folder nobody may write. Root reads and writes everything, so they skip themselves there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support/test_site.h"

namespace orvandex {
namespace {

using test_support::FailedRunTest;

TEST_F(FailedRunTest, UnreadableFilmPageOnDisk) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string page = (site_.folder().path() / "files" / "f2.html").string();
  chmod(page.c_str(), 0);
  ExpectError(FileSystem::Default(), "f2.html");
  chmod(page.c_str(), 0644);
  EXPECT_EQ(site_.folder().Snapshot(), before_);
}

TEST_F(FailedRunTest, IndexFolderThatRefusesWrites) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes everywhere; the injected faults cover it";
  const std::string index_folder = (site_.folder().path() / "indexes").string();
  chmod(index_folder.c_str(), 0555);
  // The error names the first page that could not be made there: pages are written on several
  // threads, so which one that is may differ from run to run.
  ExpectFailure(FileSystem::Default(), index_folder + "/");
}

}  // namespace
}  // namespace orvandex
