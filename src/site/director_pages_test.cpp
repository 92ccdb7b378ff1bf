/*
 * Runs whole sites made of a few film pages and compares the director summary and the director
 * pages with the exact lines expected. Films are added to a TestSite before Run, and the results
 * are then read back from the "indexes" folder. The parameterized test at the end instead reduces
 * the summary to pairs of anchor number and entry, so its cases state nothing but the numbering.
 * Both ways of reading depend on kSummaryHeadLines to find where the fixed head ends and the
 * entries begin.
 */
#include "site/director_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "test_support/test_site.h"

namespace orvandex {
namespace {

using test_support::DirectorLine;
using test_support::GenreLine;
using test_support::kBackLink;
using test_support::kFontCloseLine;
using test_support::Link;
using test_support::TestSite;
using test_support::TitleHead;
using test_support::TitleLine;

constexpr size_t kSummaryHeadLines = 34;  // frame, heading, 30 letter links, anchor 0

// `k` is the entry's place in sorted order from 0, which also names its page; `count` is the
// number of films that page lists.
std::string SummaryEntry(int k, std::string_view entry, int count) {
  return "<A href=\"0_" + std::to_string(k) + ".html\">" + std::string(entry) + "</A> (" +
         std::to_string(count) + ")<br>";
}

TEST(DirectorPagesTest, SummaryHeadHasTheLetterRowAndTheFirstAnchor) {
  TestSite site;
  site.Run();
  const auto lines = site.Lines("indexes/directors.html");
  // With no films just the closing line follows the head. This has to be an ASSERT because the
  // checks below index up to lines[34].
  ASSERT_EQ(lines.size(), kSummaryHeadLines + 1);
  EXPECT_EQ(lines[2], TitleHead("Directors") + kBackLink +
                          "<A name=\"M\"></A><font size=\"2\"><strong> РЕЖИССЕРЫ</strong></font>"
                          "<p><font size=\"2\">");
  EXPECT_EQ(lines[3], " <A href=\"#0\">0-9,A-Z,символ</A>&nbsp&nbsp");
  EXPECT_EQ(lines[4], " <A href=\"#1\">А</A>&nbsp&nbsp");
  // The link of row r is at index 3 + r, so row 26 is at 29 and the last row, 29, is at 32.
  EXPECT_EQ(lines[29], " <A href=\"#26\">Щ</A>&nbsp&nbsp");
  EXPECT_EQ(lines[32], " <A href=\"#29\">Я</A>&nbsp&nbsp");
  EXPECT_EQ(lines[33], "<A name=\"0\"></A><p>");
  EXPECT_EQ(lines[34], kFontCloseLine);
}

TEST(DirectorPagesTest, PagesListTheFilmsOfEachDirectorIgnoringCase) {
  TestSite site;
  // The three spellings differ in case alone and must fall into one entry, shown here as f1 spells
  // it. The film without a director line adds no entry, so there are two pages and no 0_2.html.
  site.AddFilm("f1.html", {TitleLine(u"СОЛЯРИС"), DirectorLine(u"Андрей Тарковский")});
  site.AddFilm("f2.html", {TitleLine(u"зеркало"), DirectorLine(u"андрей тарковский")});
  site.AddFilm("f3.html", {DirectorLine(u"АНДРЕЙ ТАРКОВСКИЙ")});  // no title: listed all the same
  site.AddFilm("f4.html", {TitleLine(u"Сибирский цирюльник"), DirectorLine(u"Никита Михалков")});
  site.AddFilm("f5.html", {TitleLine(u"Без режиссера"), GenreLine(u"Драма")});
  site.Run();

  EXPECT_EQ(site.Lines("indexes/0_0.html"),
            (std::vector<std::string>{
                "<html><head>", test_support::kMetaLine, TitleHead("Director 0") + kBackLink,
                " Режиссер: <strong>Андрей Тарковский</strong><font size=\"2\"><p>",
                Link("f1.html", "СОЛЯРИС"), Link("f2.html", "зеркало"), Link("f3.html", ""),
                kFontCloseLine}));
  EXPECT_EQ(site.Lines("indexes/0_1.html"),
            (std::vector<std::string>{
                "<html><head>", test_support::kMetaLine, TitleHead("Director 1") + kBackLink,
                " Режиссер: <strong>Никита Михалков</strong><font size=\"2\"><p>",
                Link("f4.html", "Сибирский цирюльник"), kFontCloseLine}));
  EXPECT_FALSE(site.folder().Exists("indexes/0_2.html"));

  // The number in an anchor counts changes of first character, not letter rows: going from А to Н
  // is one change, hence 1. The anchor line comes before the link back to the top, and both
  // precede the entry that opens the group.
  EXPECT_EQ(site.LinesFrom("indexes/directors.html", kSummaryHeadLines + 1),
            (std::vector<std::string>{SummaryEntry(0, "Андрей Тарковский", 3), "<A name=\"1\"></A>",
                                      "<p><A href=\"#M\"> ^^^_вверх_^^^</A><p>",
                                      SummaryEntry(1, "Никита Михалков", 1), kFontCloseLine}));
}

TEST(DirectorPagesTest, FilmIsListedOnlyUnderItsWholeDirectorText) {
  TestSite site;
  site.AddFilm("f1.html", {TitleLine(u"ОДИН"), DirectorLine(u"Алов")});
  site.AddFilm("f2.html", {TitleLine(u"ДВА"), DirectorLine(u"Алов, Наумов")});
  site.Run();
  // Both entries begin with the same character, so no anchor line may stand between them.
  EXPECT_EQ(site.LinesFrom("indexes/directors.html", kSummaryHeadLines + 1),
            (std::vector<std::string>{SummaryEntry(0, "Алов", 1),
                                      SummaryEntry(1, "Алов, Наумов", 1), kFontCloseLine}));
  // Index 4 is the first film line, after two frame lines, the title line and the director line.
  EXPECT_EQ(site.Lines("indexes/0_1.html")[4], Link("f2.html", "ДВА"));
}

// A page with two director lines gives two entries, but the film's director is the text of its
// last director line: the film is listed on that director's page alone, and the other entry's
// page lists no film of it.
TEST(DirectorPagesTest, FilmWithTwoDirectorLinesIsListedUnderTheLastOnly) {
  TestSite site;
  // Наумов is named in all three films but is the last director line in f2 alone, so its count is
  // 1 and not 3.
  site.AddFilm("f1.html", {TitleLine(u"ОДИН"), DirectorLine(u"Наумов"), DirectorLine(u"Алов")});
  site.AddFilm("f2.html", {TitleLine(u"ДВА"), DirectorLine(u"Алов"), DirectorLine(u"Наумов")});
  site.AddFilm("f3.html", {TitleLine(u"ТРИ"), DirectorLine(u"Наумов"), DirectorLine(u"Ромм")});
  site.Run();
  EXPECT_EQ(site.LinesFrom("indexes/directors.html", kSummaryHeadLines + 1),
            (std::vector<std::string>{SummaryEntry(0, "Алов", 1), "<A name=\"1\"></A>",
                                      "<p><A href=\"#M\"> ^^^_вверх_^^^</A><p>",
                                      SummaryEntry(1, "Наумов", 1), "<A name=\"2\"></A>",
                                      "<p><A href=\"#M\"> ^^^_вверх_^^^</A><p>",
                                      SummaryEntry(2, "Ромм", 1), kFontCloseLine}));
  struct Page {
    int k;
    const char* director;
    const char* film;  // the one film listed
    const char* title;
  };
  const Page pages[] = {{0, "Алов", "f1.html", "ОДИН"},
                        {1, "Наумов", "f2.html", "ДВА"},
                        {2, "Ромм", "f3.html", "ТРИ"}};
  // Whole pages are compared, so a film listed under its earlier director line as well would show
  // up as an extra line.
  for (const Page& p : pages) {
    const std::string k = std::to_string(p.k);
    EXPECT_EQ(site.Lines("indexes/0_" + k + ".html"),
              (std::vector<std::string>{
                  "<html><head>", test_support::kMetaLine, TitleHead("Director " + k) + kBackLink,
                  std::string(" Режиссер: <strong>") + p.director + "</strong><font size=\"2\"><p>",
                  Link(p.film, p.title), kFontCloseLine}));
  }
}

// The anchor under which each entry of "directors.html" stands, in entry order.
std::vector<std::pair<int, std::string>> EntriesUnderAnchors(const TestSite& site) {
  std::vector<std::pair<int, std::string>> entries;
  // An entry met before any anchor line would be paired with -1, which no case expects.
  int anchor = -1;
  // Starts one line earlier than the other tests do, at the anchor 0 line that closes the head;
  // without it the first group would have no number.
  for (const std::string& line : site.LinesFrom("indexes/directors.html", kSummaryHeadLines)) {
    if (line.rfind("<A name=\"", 0) == 0) {
      // The prefix is 9 characters long, and stoi stops at the quote after the digits.
      anchor = std::stoi(line.substr(9));
    } else if (line.rfind("<A href=\"0_", 0) == 0) {
      const size_t start = line.find("\">") + 2;
      entries.emplace_back(anchor, line.substr(start, line.find("</A>") - start));
    }
  }
  return entries;
}

// `directors` may be in any order, while `expected` is in the sorted order of the summary. `name`
// becomes part of the test name, so it must be unique and hold just letters and digits.
struct AnchorCase {
  const char* name;
  std::vector<std::u16string> directors;  // one film page each, in this order
  std::vector<std::pair<int, std::string>> expected;
};

// Test names say the case; gtest prints the name instead of the bytes of the case.
void PrintTo(const AnchorCase& c, std::ostream* os) { *os << c.name; }

std::vector<AnchorCase> AnchorCases() {
  AnchorCase every_letter{"OneGroupBeforeAAndEveryLetterButShcha", {u"Zanussi"}, {{0, "Zanussi"}}};
  const std::u16string letters = u"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЭЮЯ";
  // r is the 1-based place of the letter and also its expected anchor. Zanussi takes anchor 0, so
  // А gets 1 and Ш gets 25; with Щ left out, the step to Э adds two and gives 27, which is again
  // its r.
  for (size_t r = 1; r <= letters.size(); ++r) {
    if (letters[r - 1] == u'Щ') continue;
    const std::u16string name = std::u16string(1, letters[r - 1]) + u"ов";
    every_letter.directors.push_back(name);
    every_letter.expected.emplace_back(static_cast<int>(r), Utf8(name));
  }
  // In the cases below the first group present has anchor 0, whatever its letter. Each change adds
  // one, so Абдрашитов is under 0 when it comes first and under 2 after the groups of 8 and Z.
  return {
      every_letter,
      {"ShaToEhSkipsTheShchaRow", {u"Эйзенштейн", u"Шукшин"}, {{0, "Шукшин"}, {2, "Эйзенштейн"}}},
      {"NoGroupBeforeA",
       {u"Абдрашитов", u"Алов", u"Балабанов"},
       {{0, "Абдрашитов"}, {0, "Алов"}, {1, "Балабанов"}}},
      {"MissingLetterLowersTheLaterAnchors",
       {u"Абдрашитов", u"Бондарчук", u"Герман", u"Данелия"},
       {{0, "Абдрашитов"}, {1, "Бондарчук"}, {2, "Герман"}, {3, "Данелия"}}},
      {"TwoGroupsBeforeARaiseTheLaterAnchors",
       {u"Абдрашитов", u"Zanussi", u"8 1/2 Fellini"},
       {{0, "8 1/2 Fellini"}, {1, "Zanussi"}, {2, "Абдрашитов"}}},
      {"LetterCaseMakesNoNewGroup",
       {u"алов", u"Абдрашитов", u"балабанов"},
       {{0, "Абдрашитов"}, {0, "алов"}, {1, "балабанов"}}},
  };
}

class DirectorAnchorTest : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(DirectorAnchorTest, AnchorsCountTheChangesOfFirstCharacter) {
  TestSite site;
  int n = 0;
  for (const auto& director : GetParam().directors) {
    // Starting at 100 keeps the numbers at three digits, so the file names sort as text in the
    // order the films are added.
    site.AddFilm("f" + std::to_string(100 + n++) + ".html", {DirectorLine(director)});
  }
  site.Run();
  EXPECT_EQ(EntriesUnderAnchors(site), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectorAnchorTest, ::testing::ValuesIn(AnchorCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvandex
