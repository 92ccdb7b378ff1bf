// Runs the command-line program as a script would: exit codes, the one line on standard output,
// errors on standard error.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/codec.h"
#include "test_support/child_process.h"
#include "test_support/film_page.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using testing::PageBytes;
using testing::ProgramOutcome;
using testing::QualityLine;
using testing::RunProgram;
using testing::TempFolder;
using testing::TitleLine;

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
                       "search.txt: 1 films listed of 2 film pages.\n");
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(scratch_.Exists("site/search.txt"));
}

TEST_F(CliTest, CyrillicRootFolderComesThroughBothWays) {
  scratch_.MakeFolder("Кино/files");
  scratch_.Write("Кино/files/a.html", PageBytes({TitleLine(u"первый"), QualityLine(u"0")}));
  ProgramOutcome o = RunCli("make-search-file Кино", scratch_);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "Wrote " + Root() + "Кино" + Separator() +
                       "search.txt: 1 films listed of 1 film pages.\n");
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

TEST_F(CliTest, VersionNamesTheProgram) {
  ProgramOutcome o = RunCli("--version", scratch_);
  EXPECT_EQ(o.out.rfind("orvandex-cli ", 0), 0u) << o.out;
}

}  // namespace
}  // namespace orvandex
