// The end of a complete placing: the record goes and the root folder is synced, so that the disk
// no longer holds a placing to finish. When either fails, every page is in place, but the run
// says so rather than report a success; the next run removes what stays.
#include <gtest/gtest.h>

#include <string>

#include "platform/codec.h"
#include "platform/error.h"
#include "store/placing_record.h"
#include "store/staged_output.h"
#include "test_support/faulty_file_system.h"
#include "test_support/temp_folder.h"
#include "test_support/test_output_pages.h"

namespace orvandex {
namespace {

using test_support::FaultyFileSystem;
using test_support::TempFolder;
using test_support::TestOutputPages;
using Fault = FaultyFileSystem::Fault;

// Stages a new "a.html" and "b.html" in `root` and commits them; the Error's message, or
// nothing.
std::string CommitMessage(FileSystem& files, const std::u16string& root) {
  StagedOutput output(files, root);
  output.Create(root + u"a.html").WriteLine(u"новая a");
  output.Create(root + u"b.html").WriteLine(u"новая b");
  try {
    output.Commit();
  } catch (const Error& error) {
    return error.what();
  }
  return "";
}

TEST(PlacingEndTest, RecordThatStaysOrWhoseRemovalIsNotSyncedIsReported) {
  // The root folder's syncs of a clean commit: the record's, then its removal's.
  int syncs = 0;
  {
    TempFolder site;
    FaultyFileSystem counting;
    ASSERT_EQ(CommitMessage(counting, site.root()), "");
    syncs = counting.calls(Fault::kSync);
    EXPECT_FALSE(site.Exists(".orvandex.placing"));
  }
  struct Case {
    const char* name;
    Fault fault;
    bool record_stays;
    std::string message;  // after the root folder
  };
  const Case cases[] = {
      {"the record cannot be removed", Fault::kRemove, true,
       ".orvandex.placing: Permission denied (injected); every page of this run is in place, but "
       "the record of its placing stays: the next run of Orvandex on the site removes it"},
      {"the removal cannot be synced", Fault::kSync, false,
       ": Permission denied (injected); every page of this run is in place, but the disk may "
       "not hold the removal of the record of its placing yet: after a power cut the next run "
       "of Orvandex on the site removes it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder site;
    FaultyFileSystem files =
        c.fault == Fault::kRemove
            ? FaultyFileSystem(Fault::kRemove, std::u16string(kPlacingRecordName))
            : FaultyFileSystem();
    if (c.fault == Fault::kSync) files.FailFrom(Fault::kSync, syncs);
    EXPECT_EQ(CommitMessage(files, site.root()), Utf8(site.root()) + c.message);
    EXPECT_EQ(site.Read("a.html"), "\xED\xEE\xE2\xE0\xFF a\r\n");
    EXPECT_EQ(site.Read("b.html"), "\xED\xEE\xE2\xE0\xFF b\r\n");
    EXPECT_EQ(site.Exists(".orvandex.placing"), c.record_stays);
    // The next run finds nothing to place and removes the record.
    EXPECT_EQ(FinishInterruptedPlacing(FileSystem::Default(), site.root(), TestOutputPages()), 0);
    EXPECT_FALSE(site.Exists(".orvandex.placing"));
    EXPECT_EQ(site.Read("a.html"), "\xED\xEE\xE2\xE0\xFF a\r\n");
  }
}

}  // namespace
}  // namespace orvandex
