/*
 * Runs MakeSearchFile on small sites in temporary folders and checks the exact bytes of
 * "search.txt", or a snapshot of the whole site. The film pages are written first, then the
 * command runs, on the default file system or on one that fails at a chosen step. Besides the text
 * of the line, the tests pin down that a failed or cancelled run leaves the old file as it was.
 */
#include "search/make_search_file.h"

#include <gtest/gtest.h>

#include <memory>

#include "catalog/folder_scan.h"
#include "platform/codec.h"
#include "platform/error.h"
#include "test_support/faulty_file_system.h"
#include "test_support/film_page.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::FaultyFileSystem;
using test_support::PageBytes;
using test_support::QualityLine;
using test_support::SecondTitleLine;
using test_support::TempFolder;
using test_support::TitleLine;

class MakeSearchFileTest : public ::testing::Test {
 protected:
  // The film folder is made up front because the command fails without one, even for a site with
  // no films.
  MakeSearchFileTest() : collator_(Collator::ForLocale("")) { site_.MakeFolder("files"); }

  Env EnvWith(FileSystem& files) { return Env{files, *collator_, Clock::Default()}; }

  // The null yield function gives the run no callback that could stop it; the test of cancelling
  // calls MakeSearchFile itself.
  SearchFileSummary Run(FileSystem& files = FileSystem::Default()) {
    return MakeSearchFile(site_.root(), catalog_, EnvWith(files), nullptr);
  }

  void AddFilm(const char* name, std::initializer_list<std::u16string_view> lines) {
    site_.Write(std::string("files/") + name, PageBytes(lines));
  }

  // Decodes the file so that it can be compared with the UTF-8 literals of the tests.
  std::string SearchLine() { return Utf8(DecodeCp1251(site_.Read("search.txt"))); }

  std::unique_ptr<Collator> collator_;
  TempFolder site_;
  Catalog catalog_;
};

TEST_F(MakeSearchFileTest, NoListedFilmGivesOneEmptyLine) {
  EXPECT_EQ(Run().listed_count, 0);
  EXPECT_EQ(site_.Read("search.txt"), "\r\n");
  // Now there is a page, but its quality "D" does not list it, so the line stays empty.
  AddFilm("a.html", {TitleLine(u"ЗЕРКАЛО"), QualityLine(u"D")});
  Run();
  EXPECT_EQ(site_.Read("search.txt"), "\r\n");
}

// A "Make Indexes" run killed after staging its pages leaves them in indexes/, where an upload
// tool would send them to the host: the next run of either command removes them.
TEST_F(MakeSearchFileTest, RemovesWhatAKilledRunOfEitherCommandLeft) {
  // Leftovers lie both in indexes/ and in the root; the ordinary page beside them has to survive.
  site_.Write("indexes/.orvandex-41-0-1234.tmp", "a director page staged by a killed run");
  site_.Write("indexes/.orvandex-41-1-5678.tmp", "a genre page");
  site_.Write(".orvandex-41-2-9.tmp", "the home page");
  site_.Write("indexes/ask.html", "a page of the site");
  Run();
  EXPECT_EQ(site_.Snapshot(),
            "files/\n"
            "indexes/\n"
            "indexes/ask.html = a page of the site\n"
            "search.txt = \r\n\n");
}

TEST_F(MakeSearchFileTest, OneSoughtFilm) {
  AddFilm("b.html", {TitleLine(u"Xy"), SecondTitleLine(u"Yz"), QualityLine(u"0")});
  SearchFileSummary summary = Run();
  EXPECT_EQ(summary.listed_count, 1);
  EXPECT_EQ(summary.film_count, 1);
  // The line is built as "Xy; Yz; " and loses its last two characters.
  EXPECT_EQ(site_.Read("search.txt"), "Xy; Yz\r\n");
}

// The pages are added out of order, yet come out as a, b, d; c is left out for its quality "D".
// The "~" in a second title turns into a separator, double quotes turn into single ones, and the
// case of the letters is kept.
TEST_F(MakeSearchFileTest, SoughtAndUntranslatedFilmsInFolderOrderAlike) {
  AddFilm("c.html", {TitleLine(u"ТРЕТИЙ"), SecondTitleLine(u"Third"), QualityLine(u"D")});
  AddFilm("b.html", {TitleLine(u"ВтОрОй"), SecondTitleLine(u"Second"), QualityLine(u"1")});
  AddFilm("a.html", {TitleLine(u"первый"), SecondTitleLine(u"First ~ 1972"), QualityLine(u"0")});
  AddFilm("d.html", {TitleLine(u"\"четвертый\""), QualityLine(u"0")});
  Run();
  EXPECT_EQ(SearchLine(), "первый; First; 1972; ВтОрОй; Second; 'четвертый'; \r\n");
}

TEST_F(MakeSearchFileTest, TitleWithoutSecondTitleLastInTheList) {
  AddFilm("a.html", {TitleLine(u"ab"), QualityLine(u"1")});
  Run();
  // An empty second title still gets its separator: "ab; ; " loses the last one and "ab; "
  // remains.
  EXPECT_EQ(site_.Read("search.txt"), "ab; \r\n");
}

TEST_F(MakeSearchFileTest, WritesWindows1251) {
  AddFilm("a.html", {TitleLine(u"ЁЖ"), SecondTitleLine(u"№1"), QualityLine(u"0")});
  Run();
  // The digit is written as \x31 because a plain 1 after \xB9 would be read as part of the same
  // escape.
  EXPECT_EQ(site_.Read("search.txt"), "\xA8\xC6; \xB9\x31\r\n");
}

TEST_F(MakeSearchFileTest, MissingFilmFolderIsAnErrorNamingIt) {
  TempFolder bare;
  try {
    MakeSearchFile(bare.root(), catalog_, EnvWith(FileSystem::Default()), nullptr);
    FAIL() << "no error";
  } catch (const Error& e) {
    // The message has to name the film folder itself, not just the site.
    EXPECT_NE(std::string(e.what()).find(Utf8(FilmFolder(bare.root()))), std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(bare.Exists("search.txt"));
}

TEST_F(MakeSearchFileTest, FailedRunKeepsTheOldSearchFileByteForByte) {
  AddFilm("a.html", {TitleLine(u"первый"), QualityLine(u"0")});
  AddFilm("b.html", {TitleLine(u"второй"), QualityLine(u"0")});
  site_.Write("search.txt", "old line\r\n");
  const std::string before = site_.Snapshot();
  struct Case {
    const char* name;
    FaultyFileSystem::Fault fault;
    const char16_t* path_part;
  };
  // Each path part both picks the file on which the fault strikes and is the text the error has to
  // contain.
  const Case cases[] = {
      {"unreadable film page", FaultyFileSystem::Fault::kRead, u"b.html"},
      {"search file cannot be created", FaultyFileSystem::Fault::kCreate, u"search.txt"},
      {"search file cannot be written", FaultyFileSystem::Fault::kWrite, u"search.txt"},
      {"search file cannot replace the old one", FaultyFileSystem::Fault::kPlace, u"search.txt"},
  };
  // The cases share one site, so each relies on the one before having left it unchanged.
  // ADD_FAILURE, unlike FAIL, lets the remaining cases run.
  for (const Case& c : cases) {
    FaultyFileSystem files(c.fault, c.path_part);
    try {
      Run(files);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(Utf8(c.path_part)), std::string::npos)
          << c.name << ": " << e.what();
    }
    // Shows that the planned fault really struck, so that the error did not come from something
    // else.
    EXPECT_TRUE(files.fired()) << c.name;
    EXPECT_EQ(site_.Snapshot(), before) << c.name;
  }
}

TEST_F(MakeSearchFileTest, CancelledRunKeepsNothing) {
  AddFilm("a.html", {TitleLine(u"первый"), QualityLine(u"0")});
  site_.Write("search.txt", "old\r\n");
  int calls = 0;
  EXPECT_THROW(MakeSearchFile(site_.root(), catalog_, EnvWith(FileSystem::Default()),
                              [&](const YieldPoint& point) {
                                // Other stages are let through, so that the run is stopped at its
                                // first film page; the count of 1 shows that it does not ask about
                                // another page after the refusal.
                                if (point.stage != YieldPoint::Stage::kFilmPage) return true;
                                ++calls;
                                return false;
                              }),
               RunCancelled);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(site_.Read("search.txt"), "old\r\n");
}

}  // namespace
}  // namespace orvandex
