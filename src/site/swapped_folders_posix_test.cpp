// A site folder shared with other accounts or synced from another machine can change under a
// run: its index folder, or the root folder itself, replaced by a link to a folder elsewhere
// while a real "Make Indexes" process works. The run goes on in the folders that it opened at
// its start, or fails and says why; the folder that the link leads to stays byte for byte as it
// was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "test_support/film_page.h"
#include "test_support/run_files.h"
#include "test_support/stalled_run.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

namespace fs = std::filesystem;
using test_support::DirectorLine;
using test_support::GenreLine;
using test_support::PageBytes;
using test_support::QualityLine;
using test_support::StalledRun;
using test_support::TempFolder;
using test_support::TitleLine;

// Every file under `folder` with its bytes, links not followed.
std::string SnapshotOf(const fs::path& folder) {
  std::string snapshot;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    snapshot += fs::relative(entry.path(), folder).generic_string();
    if (entry.is_symlink()) {
      snapshot += " -> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      std::ifstream file(entry.path(), std::ios::binary);
      snapshot += " = " + std::string(std::istreambuf_iterator<char>(file), {});
    }
    snapshot += "\n";
  }
  return snapshot;
}

// A site with two films in "site/", and beside it "decoy/", laid out as a site whose every page
// and temporary-looking name is a canary.
void MakeSiteAndDecoy(const TempFolder& temp) {
  temp.Write("site/files/f1.html", PageBytes({TitleLine(u"СОЛЯРИС"), QualityLine(u"0"),
                                              DirectorLine(u"Тарковский"), GenreLine(u"Драма")}));
  temp.Write("site/files/f2.html", PageBytes({TitleLine(u"ZaRdOz"), QualityLine(u"1"),
                                              DirectorLine(u"Boorman"), GenreLine(u"Fantasy")}));
  temp.MakeFolder("site/indexes");
  for (const char* name :
       {"index.html", "ask.html", "directors.html", ".orvandex.placing", ".orvandex.lock",
        ".orvandex-1-1-1.tmp", "indexes/ask.html", "indexes/directors.html", "indexes/0_0.html",
        "indexes/.orvandex-1-1-1.tmp", "files/f1.html"}) {
    temp.Write("decoy/" + std::string(name), "the canary");
  }
}

TEST(SwappedFolderTest, RunNeverWritesThroughALinkThatReplacedTheSitesFolder) {
  const struct {
    const char* swapped;  // the folder replaced by a link, under the temporary folder
    const char* stop;     // where the run waits while it is replaced
  } cases[] = {
      {"site/indexes", "at-last-genre-page"},
      {"site/indexes", "before-place:2"},
      {"site", "at-last-genre-page"},
      {"site", "before-place:2"},
  };
  for (const auto& c : cases) {
    const std::string swapped = c.swapped;
    SCOPED_TRACE(swapped + " replaced at " + c.stop);
    TempFolder temp;
    MakeSiteAndDecoy(temp);
    std::string decoy_before;
    int status = 0;
    std::string errors;
    {
      StalledRun run(ORVANDEX_STALLED_RUN_PATH, temp.path() / "site", c.stop);
      fs::rename(temp.path() / swapped, temp.path() / (swapped + ".real"));
      fs::create_directory_symlink(temp.path() / (swapped == "site" ? "decoy" : "decoy/indexes"),
                                   temp.path() / swapped);
      decoy_before = SnapshotOf(temp.path() / "decoy");
      status = run.Finish();
      errors = run.ErrorOutput();
    }
    EXPECT_EQ(SnapshotOf(temp.path() / "decoy"), decoy_before);
    // The run either finished in the folders it opened, or failed and said so.
    if (status != 0) {
      EXPECT_NE(errors, "");
      continue;
    }
    const fs::path real_root = temp.path() / (swapped == "site" ? "site.real" : "site");
    const fs::path real_indexes =
        swapped == "site" ? real_root / "indexes" : real_root / "indexes.real";
    EXPECT_TRUE(fs::is_regular_file(real_root / "index.html"));
    EXPECT_TRUE(fs::is_regular_file(real_indexes / "ask.html"));
    EXPECT_TRUE(fs::is_regular_file(real_indexes / "0_0.html"));
    // Nothing of the run is left, its lock file included, which goes from the folder it was
    // made in.
    EXPECT_EQ(test_support::OwnFilesIn(real_root) + test_support::OwnFilesIn(real_indexes), 0);
  }
}

}  // namespace
}  // namespace orvandex
