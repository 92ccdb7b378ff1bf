// Runs the command-line program as a script would: exit codes, the one line on standard output,
// errors on standard error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "test_support/film_page.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using testing::PageBytes;
using testing::QualityLine;
using testing::TempFolder;
using testing::TitleLine;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

Outcome RunCli(const std::string& arguments, const TempFolder& scratch) {
  const std::string err_file = (scratch.path() / "stderr.txt").string();
  const std::string command = std::string("cd '") + scratch.path().string() + "' && '" +
                              ORVANDEX_CLI_PATH + "' " + arguments + " 2>'" + err_file + "'";
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    outcome.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.err = scratch.Read("stderr.txt");
  return outcome;
}

class CliTest : public ::testing::Test {
 protected:
  CliTest() {
    scratch_.MakeFolder("site/files");
    scratch_.MakeFolder("site/indexes");
    scratch_.Write("site/files/a.html", PageBytes({TitleLine(u"первый"), QualityLine(u"0")}));
    scratch_.Write("site/files/b.html", PageBytes({TitleLine(u"ВТОРОЙ"), QualityLine(u"D")}));
  }
  TempFolder scratch_;
};

TEST_F(CliTest, MakeSearchFileWithARelativeRoot) {
  Outcome o = RunCli("make-search-file site", scratch_);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "Wrote " + scratch_.path().string() +
                       "/site/search.txt: 1 films listed of 2 film pages.\n");
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(scratch_.Exists("site/search.txt"));
}

TEST_F(CliTest, MakeSearchFileDefaultsToTheCurrentFolder) {
  Outcome o = RunCli("make-search-file", scratch_);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find(scratch_.path().string() + "/files/: folder not found"), std::string::npos)
      << o.err;
  EXPECT_EQ(o.out, "");
}

TEST_F(CliTest, MakeIndexesWritesTheNavigation) {
  Outcome o = RunCli("make-indexes site", scratch_);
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
  Outcome o = RunCli("--version", scratch_);
  EXPECT_EQ(o.out.rfind("orvandex-cli ", 0), 0u) << o.out;
}

}  // namespace
}  // namespace orvandex
