/*
 * Each test puts film files into a scratch site, runs the index build over it and compares the
 * genre summary and the per-genre pages with the expected lines. All films must be added before
 * the run, because the pages are built from what the folder holds then. Expected entries are put
 * together by small helpers, so a case spells out only genre, position and count.
 */
#include "site/genre_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/test_site.h"

namespace orvandex {
namespace {

using test_support::GenreLine;
using test_support::kBackLink;
using test_support::kCloseLine;
using test_support::kFontCloseLine;
using test_support::Link;
using test_support::TestSite;
using test_support::TitleHead;
using test_support::TitleLine;

const std::string kSummaryHeading =
    TitleHead("Genere") + kBackLink +
    "<font size=\"2\"><strong> ЖАНР</strong></font><p><font size=\"2\"></p><p>";

// `k` is the genre's position in sorted order, counted from 0, and the same number names its page,
// so entry 0 must link to "000_0.html".
std::string SummaryEntry(int k, std::string_view entry, int count) {
  return "<A href=\"000_" + std::to_string(k) + ".html\">" + std::string(entry) + "</A> (" +
         std::to_string(count) + ")<br>";
}

// Four films give two genres, because "Фантастика" and "фантастика" are equal when case is
// ignored, as are "Драма" and "ДРАМА". Драма sorts first and takes page 0.
TEST(GenrePagesTest, PagesListTheFilmsOfEachGenreIgnoringCase) {
  TestSite site;
  site.AddFilm("f1.html", {TitleLine(u"СОЛЯРИС"), GenreLine(u"Фантастика")});
  site.AddFilm("f2.html", {TitleLine(u"ЗЕРКАЛО"), GenreLine(u"Драма")});
  site.AddFilm("f3.html", {GenreLine(u"ДРАМА")});  // no title: listed all the same
  site.AddFilm("f4.html", {TitleLine(u"Сталкер"), GenreLine(u"фантастика")});
  site.Run();

  EXPECT_EQ(site.Lines("indexes/genere.html"),
            (std::vector<std::string>{"<html><head>", test_support::kMetaLine, kSummaryHeading,
                                      SummaryEntry(0, "Драма", 2), SummaryEntry(1, "фантастика", 2),
                                      kCloseLine}));
  EXPECT_EQ(site.Lines("indexes/000_0.html"),
            (std::vector<std::string>{
                "<html><head>", test_support::kMetaLine, TitleHead("Genere 0") + kBackLink,
                " Жанр: <strong>Драма</strong><font size=\"2\"><p>", Link("f2.html", "ЗЕРКАЛО"),
                Link("f3.html", ""), kFontCloseLine}));
  // The entry shown is the genre read last, since it is one of the equal ones.
  EXPECT_EQ(site.Lines("indexes/000_1.html"),
            (std::vector<std::string>{
                "<html><head>", test_support::kMetaLine, TitleHead("Genere 1") + kBackLink,
                " Жанр: <strong>фантастика</strong><font size=\"2\"><p>",
                Link("f1.html", "СОЛЯРИС"), Link("f4.html", "Сталкер"), kFontCloseLine}));
  // A third page here would mean that spellings differing only in case had been kept apart.
  EXPECT_FALSE(site.folder().Exists("indexes/000_2.html"));
}

// A film with no genre line at all adds no entry, unlike the empty genre text of the next test.
TEST(GenrePagesTest, NoGenreGivesTheSummaryHeadAndCloseOnly) {
  TestSite site;
  site.AddFilm("f1.html", {TitleLine(u"БЕЗ ЖАНРА")});
  site.Run();
  EXPECT_EQ(site.Lines("indexes/genere.html"),
            (std::vector<std::string>{"<html><head>", test_support::kMetaLine, kSummaryHeading,
                                      kCloseLine}));
  EXPECT_FALSE(site.folder().Exists("indexes/000_0.html"));
}

TEST(GenrePagesTest, EmptyGenreTextIsListedAsDash) {
  TestSite site;
  site.AddFilm("f1.html", {TitleLine(u"ОДИН"), u"<p><font size=\"1\">, США, 1999</font></p>"});
  site.AddFilm("f2.html", {TitleLine(u"ДВА"), GenreLine(u"Комедия")});
  site.Run();
  EXPECT_EQ(site.LinesFrom("indexes/genere.html", 4),
            (std::vector<std::string>{SummaryEntry(0, "-", 1), SummaryEntry(1, "Комедия", 1),
                                      kCloseLine}));
}

}  // namespace
}  // namespace orvandex
