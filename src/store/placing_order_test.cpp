// The order of a commit's calls to the file system: the placing record must be whole and on the
// disk, its name included, before the first page leaves its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "store/placing_record.h"
#include "store/staged_output.h"
#include "test_support/call_log_file_system.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::CallLogFileSystem;
using test_support::TempFolder;

// The temporary file that the log shows made for `target`, as the log writes it.
std::string TempFileFor(const std::vector<std::string>& log, const std::string& target) {
  const std::string suffix = " for " + target;
  for (auto line = log.rbegin(); line != log.rend(); ++line) {
    if (line->starts_with("create ") && line->ends_with(suffix)) {
      return line->substr(7, line->size() - 7 - suffix.size());
    }
  }
  ADD_FAILURE() << "no temporary file was made for " << target;
  return "";
}

TEST(PlacingOrderTest, RecordIsSyncedRenamedAndItsFolderSyncedBeforeTheFirstPageIsPlaced) {
  TempFolder site;
  site.MakeFolder("indexes");
  site.Write("indexes/a.html", "old a");
  site.Write("indexes/b.html", "old b");
  CallLogFileSystem files(site.root());
  {
    StagedOutput output(files, site.root());
    output.Create(site.root() + SystemRelativeName(u"indexes\\a.html")).WriteLine(u"new a");
    output.Create(site.root() + SystemRelativeName(u"indexes\\b.html")).WriteLine(u"new b");
    output.Commit();
  }
  ASSERT_EQ(site.Read("indexes/a.html"), "new a\r\n");

  std::vector<std::string> log = files.log();
  const std::string record = TempFileFor(log, ".orvandex.placing");
  const std::string page = TempFileFor(log, "indexes/a.html");
  // However many pieces the record's text is written in.
  std::erase(log, "write " + record);
  const auto start =
      std::find(log.begin(), log.end(), "create " + record + " for .orvandex.placing");
  ASSERT_NE(start, log.end());
  for (auto line = log.begin(); line != start; ++line) {
    EXPECT_FALSE(line->starts_with("place ")) << "placed before the record was begun: " << *line;
  }
  const std::vector<std::string> expected = {
      "create " + record + " for .orvandex.placing",
      "sync " + record,
      "close " + record,
      "place " + record + " -> .orvandex.placing",
      "sync-folder .",
      "place " + page + " -> indexes/a.html",
  };
  const auto end = start + std::min<ptrdiff_t>(log.end() - start, expected.size());
  EXPECT_EQ(std::vector<std::string>(start, end), expected);
}

}  // namespace
}  // namespace orvandex
