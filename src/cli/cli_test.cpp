// Runs the command-line program as a script would: exit codes, the one line on standard output,
// errors on standard error.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/codec.h"
#include "store/placing_record.h"
#include "test_support/child_process.h"
#include "test_support/film_page.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::PageBytes;
using test_support::ProgramOutcome;
using test_support::QualityLine;
using test_support::RunProgram;
using test_support::TempFolder;
using test_support::TitleLine;

// Runs the program in `scratch` with the blank-separated words of `arguments`.
ProgramOutcome RunCli(const std::string& arguments, const TempFolder& scratch) {
  std::vector<std::string> words;
  std::istringstream split(arguments);
  for (std::string word; split >> word;) words.push_back(word);
  return RunProgram(ORVANDEX_CLI_PATH, words, scratch.path());
}

class CliTest : public ::testing::Test {
 protected:
  CliTest() {
    scratch_.MakeFolder("site/files");
    scratch_.MakeFolder("site/indexes");
    scratch_.Write("site/files/a.html", PageBytes({TitleLine(u"первый"), QualityLine(u"0")}));
    scratch_.Write("site/files/b.html", PageBytes({TitleLine(u"ВТОРОЙ"), QualityLine(u"D")}));
  }
  // The scratch folder as the program names it, with its final separator.
  std::string Root() const { return Utf8(scratch_.root()); }
  std::string Separator() const { return Root().substr(Root().size() - 1); }

  TempFolder scratch_;
};

TEST_F(CliTest, MakeSearchFileWithARelativeRoot) {
  ProgramOutcome o = RunCli("make-search-file site", scratch_);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "Wrote " + Root() + "site" + Separator() +
                       "search.txt: 1 films listed of 2 film pages, 2 read.\n");
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(scratch_.Exists("site/search.txt"));
}

// The summary says "Wrote" whenever search.txt got new bytes, and "Already up to date" only
// when the file held them already and was left alone.
TEST_F(CliTest, SearchFileSummarySaysWhetherTheFileChanged) {
  struct Step {
    const char* what;
    const char* file;  // written before the run, in the site's folder; none when null
    std::string bytes;
    const char* summary;  // up to the path
    const char* counts;   // the film pages opened: those the site's digest does not know
  };
  const Step steps[] = {
      {"a new search file", nullptr, "", "Wrote ", "1 films listed of 2 film pages, 2 read"},
      {"nothing changed", nullptr, "",
       "Already up to date: ", "1 films listed of 2 film pages, 0 read"},
      {"a new sought film", "files/c.html", PageBytes({TitleLine(u"третий"), QualityLine(u"1")}),
       "Wrote ", "2 films listed of 3 film pages, 1 read"},
      {"a new film that is not listed", "files/d.html",
       PageBytes({TitleLine(u"четвёртый"), QualityLine(u"D")}),
       "Already up to date: ", "2 films listed of 4 film pages, 1 read"},
      {"the file edited by hand", "search.txt", "edited\r\n", "Wrote ",
       "2 films listed of 4 film pages, 0 read"},
      {"the file as the run left it", nullptr, "",
       "Already up to date: ", "2 films listed of 4 film pages, 0 read"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.file != nullptr) scratch_.Write(std::string("site/") + step.file, step.bytes);
    const ProgramOutcome o = RunCli("make-search-file site", scratch_);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, std::string(step.summary) + Root() + "site" + Separator() +
                         "search.txt: " + step.counts + ".\n");
  }
}

TEST_F(CliTest, CyrillicRootFolderComesThroughBothWays) {
  scratch_.MakeFolder("Кино/files");
  scratch_.Write("Кино/files/a.html", PageBytes({TitleLine(u"первый"), QualityLine(u"0")}));
  ProgramOutcome o = RunCli("make-search-file Кино", scratch_);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "Wrote " + Root() + "Кино" + Separator() +
                       "search.txt: 1 films listed of 1 film pages, 1 read.\n");
  EXPECT_TRUE(scratch_.Exists("Кино/search.txt"));
  o = RunCli("make-indexes Кино", scratch_);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find(Root() + "Кино" + Separator() + "indexes"), std::string::npos) << o.err;
}

TEST_F(CliTest, MakeSearchFileDefaultsToTheCurrentFolder) {
  ProgramOutcome o = RunCli("make-search-file", scratch_);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find(Root() + "files" + Separator() + ": folder not found"), std::string::npos)
      << o.err;
  EXPECT_EQ(o.out, "");
}

TEST_F(CliTest, MakeIndexesWritesTheNavigation) {
  ProgramOutcome o = RunCli("make-indexes site", scratch_);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("2 films"), std::string::npos) << o.out;
  EXPECT_TRUE(scratch_.Exists("site/index.html"));
  EXPECT_TRUE(scratch_.Exists("site/indexes/ask.html"));
}

TEST_F(CliTest, ExitStatuses) {
  struct Case {
    const char* arguments;
    int status;
  };
  const Case cases[] = {
      {"--help", 0},
      {"--version", 0},
      {"make-indexes --help", 0},
      {"", 2},
      {"make-everything", 2},
      {"make-search-file site extra", 2},
      {"make-search-file --bogus", 2},
      {"make-search-file missing", 1},
      {"make-indexes missing", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunCli(c.arguments, scratch_).status, c.status) << c.arguments;
  }
}

// A placing that a killed run left: the new home page under its temporary name, listed in the
// record. check says so and changes nothing; the next writing run finishes it first.
TEST_F(CliTest, UnfinishedPlacingIsReportedByCheckAndFinishedByTheNextRun) {
  scratch_.Write("site/index.html", "old home page");
  scratch_.Write("site/.orvandex-1-2-3.tmp", "new home page");
  const std::string new_page = "new home page";
  const std::u16string site = scratch_.root() + u"site" + Utf16(Separator());
  WritePlacingRecord(
      FileSystem::Default(), site,
      PlacingRecordText({{u"index.html", u".orvandex-1-2-3.tmp", u".orvandex-1-2-30.tmp",
                          new_page.size(), ContentHash(new_page)}}));
  const std::string pending =
      "A run was stopped while it put its pages in place: the site is partly replaced, and the "
      "next run of make-indexes or make-search-file completes the placing first.";

  ProgramOutcome o = RunCli("check site", scratch_);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find(pending), std::string::npos) << o.out;
  EXPECT_EQ(scratch_.Read("site/index.html"), "old home page");

  o = RunCli("make-search-file site", scratch_);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out.rfind("Finished first the placing of an interrupted run: 1 page put in place.\n"
                        "Wrote ",
                        0),
            0u)
      << o.out;
  EXPECT_EQ(scratch_.Read("site/index.html"), "new home page");
  EXPECT_FALSE(scratch_.Exists("site/.orvandex-1-2-3.tmp"));
  EXPECT_EQ(RunCli("check site", scratch_).out.find(pending), std::string::npos);
}

// A lock file that a killed run left and nobody holds: check finds no run in it and reads, and,
// as a run that writes nothing, leaves the file for the next writing run to take over.
TEST_F(CliTest, CheckLeavesALockFileThatNobodyHolds) {
  scratch_.Write("site/.orvandex.lock", "");
  const ProgramOutcome o = RunCli("check site", scratch_);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out.find("without"), std::string::npos) << o.out;
  EXPECT_TRUE(scratch_.Exists("site/.orvandex.lock"));
}

TEST_F(CliTest, VersionNamesTheProgram) {
  ProgramOutcome o = RunCli("--version", scratch_);
  EXPECT_EQ(o.out.rfind("orvandex-cli ", 0), 0u) << o.out;
}

}  // namespace
}  // namespace orvandex
