// `orvandex-cli check` as a script runs it: the report on standard output, as text or JSON, and
// the exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/codec.h"
#include "test_support/child_process.h"
#include "test_support/film_page.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::DirectorLine;
using test_support::GenreLine;
using test_support::PageBytes;
using test_support::ProgramOutcome;
using test_support::QualityLine;
using test_support::RunProgram;
using test_support::TempFolder;
using test_support::TitleLine;

// Runs the command-line program as a child process on small sites written to a temporary folder,
// and compares its exit status, standard output and standard error with the expected ones. The
// fixture's constructor writes one site with findings and one without, and each fixture test
// passes its words through one helper and looks at the outcome. The last test stands apart from
// the fixture: it checks a copy of the bundled example and compares the whole text report.
class CheckCommandTest : public ::testing::Test {
 protected:
  CheckCommandTest() {
    // The two pages lack one line each, a.html the director and b.html the genre, so a check of
    // this site gives two findings on two pages. The expected reports and counts below rest on
    // that, and a page added here changes them.
    scratch_.MakeFolder("site/files");
    scratch_.Write("site/files/a.html",
                   PageBytes({TitleLine(u"ПЕРВЫЙ"), QualityLine(u"D"), GenreLine(u"Драма")}));
    scratch_.Write("site/files/b.html",
                   PageBytes({TitleLine(u"ВТОРОЙ"), QualityLine(u"0"), DirectorLine(u"Режиссер")}));
    // A page with all four lines gives no finding, which shows that --strict alone does not change
    // the exit status.
    scratch_.MakeFolder("clean/files");
    scratch_.Write("clean/files/c.html",
                   PageBytes({TitleLine(u"ТРЕТИЙ"), QualityLine(u"D"), DirectorLine(u"Режиссер"),
                              GenreLine(u"Драма")}));
  }

  ProgramOutcome Run(const std::vector<std::string>& words) {
    // The scratch folder is the working directory, so the tests can name a site by a relative word
    // such as "site".
    return RunProgram(ORVANDEX_CLI_PATH, words, scratch_.path());
  }

  // GoogleTest builds a new fixture object for each test, so files that one test adds, such as the
  // leftovers below, never reach another.
  TempFolder scratch_;
};

TEST_F(CheckCommandTest, TextReportHasOneFindingALineAndTheCounts) {
  const ProgramOutcome o = Run({"check", "site"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out,
            "a.html: no-director: no director line: the film is on no director page\n"
            "b.html: no-genre: no genre line: the film is on no genre page\n"
            "2 film pages, 2 read, 2 findings, 2 film pages with findings.\n");
  EXPECT_EQ(o.err, "");
}

TEST_F(CheckCommandTest, JsonReportParsesBackToTheSameFindings) {
  const ProgramOutcome o = Run({"check", "site", "--format", "json"});
  ASSERT_EQ(o.status, 0) << o.err;
  const nlohmann::json report = nlohmann::json::parse(o.out);
  // Parsed values are compared, so indentation and the order of keys do not matter, but a missing
  // or additional key fails the test.
  const nlohmann::json expected = {
      {"findings",
       {
           {{"file", "a.html"},
            {"kind", "no-director"},
            {"detail", "no director line: the film is on no director page"}},
           {{"file", "b.html"},
            {"kind", "no-genre"},
            {"detail", "no genre line: the film is on no genre page"}},
       }},
      {"summary",
       {{"pages", 2},
        {"read", 2},
        {"findings", 2},
        {"pages_with_findings", 2},
        {"read_without_lock", false},
        {"placing_pending", false}}},
  };
  EXPECT_EQ(report, expected) << o.out;
}

// Temporary files that a killed run left in the site: one line of the site itself (".") after
// the findings of the pages, in either format, and no film page more with findings.
TEST_F(CheckCommandTest, LeftoverTemporaryFilesAreOneFindingOfTheSite) {
  // One leftover goes in the root and one in indexes/, so the single finding must add up both
  // places.
  scratch_.MakeFolder("site/indexes");
  scratch_.Write("site/.orvandex-12-1-4711.tmp", "search.txt of a killed run");
  scratch_.Write("site/indexes/.orvandex-12-2-4712.tmp", "ask.html of a killed run");
  const std::string detail =
      "2 temporary files of a killed run in the root folder and indexes/: an upload would send "
      "them to the host; the next run of make-indexes or make-search-file removes them";
  const ProgramOutcome text = Run({"check", "site"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out,
            "a.html: no-director: no director line: the film is on no director page\n"
            "b.html: no-genre: no genre line: the film is on no genre page\n"
            ".: leftover-temporary: " +
                detail +
                "\n"
                "2 film pages, 2 read, 3 findings, 2 film pages with findings.\n");
  const ProgramOutcome json = Run({"check", "site", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json report = nlohmann::json::parse(json.out);
  // The two pages' findings take indexes 0 and 1, so the site's own is at 2. The parentheses
  // around the braced value keep its commas from splitting the macro's arguments.
  EXPECT_EQ(report["findings"][2],
            (nlohmann::json{{"file", "."}, {"kind", "leftover-temporary"}, {"detail", detail}}));
  EXPECT_EQ(report["summary"]["findings"], 3);
  EXPECT_EQ(report["summary"]["pages_with_findings"], 2);
  // The check removes nothing.
  EXPECT_EQ(scratch_.Read("site/.orvandex-12-1-4711.tmp"), "search.txt of a killed run");
}

TEST_F(CheckCommandTest, ExitStatuses) {
  struct Case {
    std::vector<std::string> words;
    int status;
  };
  // Findings alone leave the status at 0, and only --strict turns them into 3. A site that cannot
  // be read gives 1 with or without --strict, and wrong words give 2.
  const Case cases[] = {
      {{"check", "site"}, 0},
      {{"check", "clean"}, 0},
      {{"check", "site", "--strict"}, 3},
      {{"check", "site", "--strict", "--format", "json"}, 3},
      {{"check", "clean", "--strict"}, 0},
      {{"check", "missing"}, 1},
      {{"check", "missing", "--strict"}, 1},
      {{"check", "site", "--format", "xml"}, 2},
      {{"check", "site", "extra"}, 2},
      {{"check", "--bogus"}, 2},
      {{"check", "--help"}, 0},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& word : c.words) line += word + " ";
    EXPECT_EQ(Run(c.words).status, c.status) << line;
  }
}

TEST_F(CheckCommandTest, MissingFilmFolderIsNamed) {
  const ProgramOutcome o = Run({"check", "missing"});
  EXPECT_EQ(o.status, 1);
  // Only the folder's name is looked for, so the message may be reworded.
  EXPECT_NE(o.err.find("files"), std::string::npos) << o.err;
  EXPECT_EQ(o.out, "");
}

TEST_F(CheckCommandTest, HelpSaysTheExitStatuses) {
  const ProgramOutcome o = Run({"check", "--help"});
  EXPECT_NE(o.out.find("--strict"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("3 with --strict"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("--format"), std::string::npos) << o.out;
}

// The bundled example of what check finds: a page without a director line, a genre without its
// comma and a director spelt with two blanks. It is checked in a copy, since a check keeps its
// digest in the site's root.
TEST(CheckExampleTest, ReportsTheFindingsOfItsPages) {
  TempFolder site;
  // A recursive copy into an existing folder puts the example's entries directly under the site's
  // root.
  std::filesystem::copy(ORVANDEX_EXAMPLE_CHECK, site.path(),
                        std::filesystem::copy_options::recursive);
  const ProgramOutcome o = RunProgram(ORVANDEX_CLI_PATH, {"check", Utf8(site.root())}, ".");
  EXPECT_EQ(o.status, 0) << o.err;
  const std::string similar =
      ": similar-directors: \"Андрей  Тарковский\" (1 film), \"Андрей Тарковский\" (2 films): "
      "the director pages keep apart what reads as one name\n";
  // The findings come grouped by kind, not by page. One missing director, one genre without its
  // comma and three similar spellings make 5, while stalker_1979.html has two of them and counts
  // once among the 4 pages.
  EXPECT_EQ(o.out,
            "kin_dza_dza_1986.html: no-director: no director line: the film is on no director "
            "page\n"
            "stalker_1979.html: genre-without-comma: the genre line has no comma from position "
            "19 on: the genre is taken as \"Фантастика\"\n"
            "solyaris_1972.html" +
                similar + "stalker_1979.html" + similar + "zerkalo_1974.html" + similar +
                "4 film pages, 4 read, 5 findings, 4 film pages with findings.\n");
}

}  // namespace
}  // namespace orvandex
