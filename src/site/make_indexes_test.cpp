/*
 * Runs the index command on temporary sites and checks what it leaves on disk, what it reports and
 * when it yields. The first tests look at successful runs: the exact set of pages, their frames
 * and links, and what a second run does with older pages. The later ones make a run fail or stop,
 * by an injected fault, a missing folder, a refused yield or an overfull list, and expect the
 * error to name the cause. For several of them a snapshot taken beforehand shows that the site has
 * not changed, so it must be taken after the site's last edit.
 */
#include "site/make_indexes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/paths.h"
#include "test_support/faulty_file_system.h"
#include "test_support/test_site.h"

namespace orvandex {
namespace {

using test_support::AddSmallCatalogue;
using test_support::DirectorLine;
using test_support::FailedRunTest;
using test_support::FaultyFileSystem;
using test_support::GenreLine;
using test_support::QualityLine;
using test_support::TestSite;
using test_support::TitleLine;

// The 30 file names are spelled out because they cannot be counted up: 0_10 and 0_25 each occur
// twice and there is no 0_26.
const char* const kLetterPages[] = {
    "0_01_symb.html", "0_02_a.html",    "0_03_b.html",  "0_04_v.html",  "0_05_g.html",
    "0_06_d.html",    "0_07_e.html",    "0_08_zh.html", "0_09_z.html",  "0_10_i.html",
    "0_10_iy.html",   "0_11_k.html",    "0_12_l.html",  "0_13_m.html",  "0_14_n.html",
    "0_15_o.html",    "0_16_p.html",    "0_17_r.html",  "0_18_s.html",  "0_19_t.html",
    "0_20_u.html",    "0_21_f.html",    "0_22_h.html",  "0_23_tc.html", "0_24_ch.html",
    "0_25_sh.html",   "0_25_shch.html", "0_27_ye.html", "0_28_yu.html", "0_29_ya.html"};

// Names of the entries directly inside `folder`, without their paths. Whatever a run leaves behind
// there shows up too, so comparing the whole set also catches stray files.
std::set<std::string> FilesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(MakeIndexesTest, EmptyFilmFolderGivesACompleteSetOfPages) {
  TestSite site;
  const IndexSummary summary = site.Run();
  EXPECT_EQ(summary.film_count, 0);
  EXPECT_EQ(summary.director_count, 0);
  EXPECT_EQ(summary.genre_count, 0);
  // 30 letter pages, 4 summary pages and the home page; without films there are no numbered
  // director or genre pages.
  EXPECT_EQ(summary.page_count, 35);

  std::set<std::string> expected = {"directors.html", "genere.html", "ask.html", "translate.html"};
  expected.insert(std::begin(kLetterPages), std::end(kLetterPages));
  EXPECT_EQ(FilesIn(site.folder().path() / "indexes"), expected);
  EXPECT_TRUE(site.folder().Exists("index.html"));
  EXPECT_EQ(site.Lines("indexes/directors.html").size(), 35u);
  EXPECT_EQ(site.Lines("indexes/genere.html").size(), 4u);
  EXPECT_EQ(site.Lines("indexes/ask.html").size(), 4u);
  EXPECT_EQ(site.Lines("indexes/translate.html").size(), 4u);
}

TEST(MakeIndexesTest, EveryPageHasItsFrameAndEveryFilmLineIsAFilmLink) {
  TestSite site;
  AddSmallCatalogue(site);
  const IndexSummary summary = site.Run();
  EXPECT_EQ(summary.film_count, 4);
  EXPECT_EQ(summary.director_count, 3);
  EXPECT_EQ(summary.genre_count, 3);
  // Four summary pages, 3 director pages, 3 genre pages, 30 letter pages and the home page make
  // 41. The folder listing below has 40, because "index.html" lies in the root folder.
  EXPECT_EQ(summary.page_count, 4 + 3 + 3 + 30 + 1);

  // Used with regex_match, so the whole line must be one link: a second link or any text around it
  // fails.
  const std::regex film_link(R"(<A href="\.\./files/[^"]*">[^<]*</A><br>)");
  // The director summary and the numbered director and genre pages end with the extra "</font>".
  // The genre summary "genere.html" does not, so it is not in this set.
  const std::set<std::string> with_extra_font = {"directors.html", "0_0.html",   "0_1.html",
                                                 "0_2.html",       "000_0.html", "000_1.html",
                                                 "000_2.html"};
  std::set<std::string> pages = FilesIn(site.folder().path() / "indexes");
  EXPECT_EQ(pages.size(), 40u);
  int film_lines = 0;
  for (const std::string& name : pages) {
    const auto lines = site.Lines("indexes/" + name);
    ASSERT_GE(lines.size(), 4u) << name;
    EXPECT_EQ(lines[0], "<html><head>") << name;
    EXPECT_EQ(lines[1], test_support::kMetaLine) << name;
    // Finding the text at position 0, with the search limited to 0, makes this a prefix test.
    EXPECT_EQ(lines[2].rfind("<title>Dorvetta - ", 0), 0u) << name;
    EXPECT_EQ(lines.back(),
              with_extra_font.count(name) ? test_support::kFontCloseLine : test_support::kCloseLine)
        << name;
    for (const std::string& line : lines) {
      if (line.find("../files/") == std::string::npos) continue;
      EXPECT_TRUE(std::regex_match(line, film_link)) << name << ": " << line;
      ++film_lines;
    }
  }
  // Each film once by director, by genre and by letter; two on the sought and untranslated lists.
  EXPECT_EQ(film_lines, 4 * 3 + 2);
  const auto home = site.Lines("index.html");
  EXPECT_EQ(home.size(), 58u);
  EXPECT_EQ(home[0], "<html><head>");
  EXPECT_EQ(home[1], test_support::kMetaLine);
  EXPECT_EQ(home.back(), test_support::kCloseLine);
}

TEST(MakeIndexesTest, YieldsAfterEachFilmPageAfterEachGenrePageAndBeforeThePlacing) {
  TestSite site;
  AddSmallCatalogue(site);
  std::vector<std::string> points;
  // The points are collected without a lock and compared in exact order. That works because the
  // letter pages, written on another thread meanwhile, are not given the yield function.
  site.Run([&](const YieldPoint& point) {
    const char* stage = point.stage == YieldPoint::Stage::kSiteTaken   ? "site"
                        : point.stage == YieldPoint::Stage::kFilmPage  ? "film"
                        : point.stage == YieldPoint::Stage::kGenrePage ? "genre"
                                                                       : "placing";
    points.push_back(std::string(stage) + " " + std::to_string(point.done) + "/" +
                     std::to_string(point.total));
    // True lets the run go on; false would cancel it.
    return true;
  });
  EXPECT_EQ(points,
            (std::vector<std::string>{"site 0/0", "film 1/4", "film 2/4", "film 3/4", "film 4/4",
                                      "genre 1/3", "genre 2/3", "genre 3/3", "placing 0/0"}));
}

TEST(MakeIndexesTest, SecondRunReplacesPagesAndLeavesHigherNumberedOldOnes) {
  TestSite site;
  AddSmallCatalogue(site);
  site.Run();
  const std::string old_director_2 = site.folder().Read("indexes/0_2.html");
  const std::string old_genre_1 = site.folder().Read("indexes/000_1.html");
  const std::string old_genre_2 = site.folder().Read("indexes/000_2.html");

  // The films are replaced by one, so the second run has one director and one genre where the
  // first had three of each. The folder itself is made again because a run fails without it.
  std::filesystem::remove_all(site.folder().path() / "files");
  site.folder().MakeFolder("files");
  site.AddFilm("g1.html", {TitleLine(u"ЭКИПАЖ"), DirectorLine(u"Митта"), GenreLine(u"Драма")});
  const IndexSummary summary = site.Run();
  EXPECT_EQ(summary.director_count, 1);
  EXPECT_EQ(summary.genre_count, 1);
  EXPECT_EQ(summary.page_count, 4 + 1 + 1 + 30 + 1);

  EXPECT_EQ(site.Lines("indexes/0_0.html")[3],
            " Режиссер: <strong>Митта</strong><font size=\"2\"><p>");
  EXPECT_EQ(site.Lines("indexes/000_0.html")[3],
            " Жанр: <strong>Драма</strong><font size=\"2\"><p>");
  // A run writes only the pages it needs and deletes no others: 0_1.html and 0_2.html stay on
  // disk, although the new summary no longer links to 0_1.html.
  EXPECT_TRUE(site.folder().Exists("indexes/0_1.html"));
  EXPECT_EQ(site.folder().Read("indexes/0_2.html"), old_director_2);
  EXPECT_EQ(site.folder().Read("indexes/000_1.html"), old_genre_1);
  EXPECT_EQ(site.folder().Read("indexes/000_2.html"), old_genre_2);
  const std::string directors = site.folder().Read("indexes/directors.html");
  EXPECT_EQ(directors.find("0_1.html"), std::string::npos);
  EXPECT_EQ(site.Lines("indexes/0_27_ye.html")[3], test_support::Link("g1.html", "ЭКИПАЖ"));
  EXPECT_EQ(site.Lines("indexes/0_18_s.html").size(), 4u);
  // Nothing but the pages themselves is left in the folders.
  EXPECT_EQ(FilesIn(site.folder().path() / "indexes").size(), 4u + 3 + 3 + 30);
}

// `fault` and `path_part` set up the failing file system; `message_part` is the text the run's
// error is expected to contain.
struct FaultCase {
  const char* name;
  FaultyFileSystem::Fault fault;
  const char16_t* path_part;
  const char* message_part;
};

// Test names say the case; gtest prints the name instead of the bytes of the case.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Joins the fixture's prepared site with a FaultCase parameter, so the one test body below runs
// once for each case.
class InjectedFaultTest : public FailedRunTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(InjectedFaultTest, OldSiteStaysByteForByte) {
  FaultyFileSystem files(GetParam().fault, GetParam().path_part);
  ExpectFailure(files, GetParam().message_part);
  // Shows that the injected fault was really reached, and that the run did not fail for some other
  // reason first.
  EXPECT_TRUE(files.fired());
}

// The cases follow a run from reading films to the home page. The slash in "/0_2.html" matters:
// without it the text is also part of the genre page name "000_2.html". The last argument turns
// `name` into the test's name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, InjectedFaultTest,
    ::testing::Values(FaultCase{"UnreadableFilmPage", FaultyFileSystem::Fault::kRead, u"f5.html",
                                "f5.html"},
                      FaultCase{"DirectorSummaryNotCreated", FaultyFileSystem::Fault::kCreate,
                                u"directors.html", "directors.html"},
                      FaultCase{"DirectorPageNotCreated", FaultyFileSystem::Fault::kCreate,
                                u"/0_2.html", "0_2.html"},
                      FaultCase{"GenrePageNotWritten", FaultyFileSystem::Fault::kWrite,
                                u"000_2.html", "000_2.html"},
                      FaultCase{"LetterPageNotWritten", FaultyFileSystem::Fault::kWrite,
                                u"0_14_n.html", "0_14_n.html"},
                      FaultCase{"HomePageNotCreated", FaultyFileSystem::Fault::kCreate,
                                u"index.html", "index.html"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakeIndexesTest, MissingFolderIsNamedAndNothingIsWritten) {
  for (const char* folder : {"files", "indexes"}) {
    SCOPED_TRACE(folder);
    TestSite site;
    // This remove takes away only an empty folder, which holds here because no film was added. The
    // snapshot comes after it, so the missing folder is part of the expected state.
    std::filesystem::remove(site.folder().path() / folder);
    const std::string snapshot = site.folder().Snapshot();
    try {
      site.Run();
      // Without this line a run that throws nothing would pass the test unnoticed.
      ADD_FAILURE() << "the run did not fail";
    } catch (const Error& e) {
      EXPECT_EQ(
          std::string(e.what()),
          Utf8(site.root() + SystemRelativeName(Utf16(folder) + u"\\")) + ": folder not found");
    }
    EXPECT_EQ(site.folder().Snapshot(), snapshot);
  }
}

TEST_F(FailedRunTest, CancelledRunKeepsNothing) {
  struct Stop {
    YieldPoint::Stage stage;
    int done;
  };
  // The stops cover the reading of films and the writing of genre pages, when staged pages already
  // exist. Each round can reuse the site because the round before must have left it as it was.
  for (const Stop stop :
       {Stop{YieldPoint::Stage::kFilmPage, 1}, Stop{YieldPoint::Stage::kFilmPage, 2},
        Stop{YieldPoint::Stage::kGenrePage, 1}, Stop{YieldPoint::Stage::kGenrePage, 4}}) {
    SCOPED_TRACE(static_cast<int>(stop.stage) * 100 + stop.done);
    EXPECT_THROW(site_.RunWith(FileSystem::Default(),
                               [&](const YieldPoint& point) {
                                 // False at the chosen point only. If the run never reached that
                                 // point, nothing would be thrown and EXPECT_THROW would fail.
                                 return !(point.stage == stop.stage && point.done == stop.done);
                               }),
                 RunCancelled);
    EXPECT_EQ(site_.folder().Snapshot(), before_);
  }
}

TEST_F(FailedRunTest, TooManyDirectorOrGenreLines) {
  for (const char* what : {"director lines", "genre lines"}) {
    SCOPED_TRACE(what);
    const std::u16string line =
        std::string(what) == "director lines" ? DirectorLine(u"Режиссер") : GenreLine(u"Жанр");
    std::string page;
    // The loop includes kCapacity itself, so the page gets one line more than the list can hold.
    // The lines are identical: repeated names fill the list too, since duplicates are removed only
    // after all films are read.
    for (int n = 0; n <= NameList::kCapacity; ++n) page += EncodeCp1251(line) + "\r\n";
    site_.folder().Write("files/f6.html", page);
    // Taken again because f6.html is now part of the site that the failed run must leave alone.
    before_ = site_.folder().Snapshot();
    ExpectFailure(FileSystem::Default(), std::string("50000 ") + what);
    std::filesystem::remove(site_.folder().path() / "files" / "f6.html");
  }
}

}  // namespace
}  // namespace orvandex
