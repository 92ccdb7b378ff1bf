/*
 * Checks the clean-up and the count of leftover temporary files against a real folder tree. The
 * fixture builds the same mix of leftovers and lookalikes for each test, and both functions get
 * the same folder list. One test expects an exact count, the other compares the whole tree after
 * removal.
 */
#include "store/leftover_temp_files.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "store/temp_file.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::TempFolder;

// What runs of either command leave in the folders they write, and what only looks like it.
class LeftoverTempFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.MakeFolder("indexes");
    std::u16string left;
    // Closed but never renamed to its target, the file stays under its temporary name, as after a
    // killed run.
    CreateTempBeside(files_, temp_.root() + u"indexes/0_1.html", &left)->Close();
    CreateTempBeside(files_, temp_.root() + u"search.txt", &left)->Close();
    temp_.Write("indexes/.orvandex-77-3-123.tmp", "of a run killed long ago");
    temp_.Write("indexes/0_1.html", "page");
    temp_.Write("indexes/.orvandex-notes.tmp", "not of this program's form");
    temp_.Write("indexes/orvandex-1-2-3.tmp", "not hidden: not of its form");
    temp_.Write("files/.orvandex-4-5-6.tmp", "a folder that runs do not write");
    // Of the form, but no ordinary file.
    temp_.MakeFolder("indexes/.orvandex-5-6-7.tmp");
  }

  // Each path ends in a separator because the clean-up joins folder and name directly; "files/" is
  // left out, so its file must survive.
  std::vector<std::u16string> Folders() const { return {temp_.root(), temp_.root() + u"indexes/"}; }

  TempFolder temp_;
  FileSystem& files_ = FileSystem::Default();
};

TEST_F(LeftoverTempFilesTest, AreCountedInEveryWrittenFolder) {
  // Two in "indexes/" (the one made beside 0_1.html and 77-3-123) plus one in the root, beside
  // search.txt.
  EXPECT_EQ(CountLeftoverTempFiles(files_, Folders()), 3u);
  EXPECT_EQ(CountLeftoverTempFiles(files_, {temp_.root() + u"missing/"}), 0u);
}

TEST_F(LeftoverTempFilesTest, AreRemovedAndNothingElse) {
  RemoveLeftoverTempFiles(files_, Folders());
  RemoveLeftoverTempFiles(files_, {temp_.root() + u"missing/"});  // nothing to do, no error
  // No search.txt appears: only its temporary file was ever made.
  EXPECT_EQ(temp_.Snapshot(),
            "files/\n"
            "files/.orvandex-4-5-6.tmp = a folder that runs do not write\n"
            "indexes/\n"
            "indexes/.orvandex-5-6-7.tmp/\n"
            "indexes/.orvandex-notes.tmp = not of this program's form\n"
            "indexes/0_1.html = page\n"
            "indexes/orvandex-1-2-3.tmp = not hidden: not of its form\n");
}

}  // namespace
}  // namespace orvandex
