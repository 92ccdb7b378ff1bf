/*
 * Builds small sites film by film, runs the whole index command on them and reads the letter pages
 * back as lines, so grouping by first character is tested on finished files. LetterPage makes the
 * lines a page should have, and the counts come from the run's catalogue. Films must be added
 * before Run; pages and counts are read after it.
 */
#include "site/letter_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/test_site.h"

namespace orvandex {
namespace {

using test_support::kBackLink;
using test_support::kCloseLine;
using test_support::Link;
using test_support::TestSite;
using test_support::TitleHead;
using test_support::TitleLine;

// `films` holds finished link lines in film-table order. An empty list leaves four lines: two of
// head, one with title and heading, one that closes the page.
std::vector<std::string> LetterPage(const std::string& title, const std::string& heading,
                                    std::vector<std::string> films) {
  std::vector<std::string> lines = {"<html><head>", test_support::kMetaLine,
                                    TitleHead(title) + kBackLink + "<font size=\"2\"><strong> " +
                                        heading + "</strong><p><font size=\"2\"><p>"};
  lines.insert(lines.end(), films.begin(), films.end());
  lines.push_back(kCloseLine);
  return lines;
}

TEST(LetterPagesTest, EachTitleIsListedByItsFirstCharacter) {
  TestSite site;
  // A small first letter belongs under the capital label, so this film shares the page of А with
  // f11.
  site.AddFilm("f01.html", {TitleLine(u"андрей рублёв")});
  site.AddFilm("f02.html", {TitleLine(u"Zardoz")});
  site.AddFilm("f03.html", {TitleLine(u"2001: КОСМИЧЕСКАЯ ОДИССЕЯ")});
  // Ё is not folded into Е: this title goes to the symbol page and the Е page stays empty.
  site.AddFilm("f04.html", {TitleLine(u"ЁЛКИ")});
  site.AddFilm("f05.html", {u"<p>Без заглавия</p>"});
  site.AddFilm("f06.html", {TitleLine(u"ШИНЕЛЬ")});
  site.AddFilm("f07.html", {TitleLine(u"ЭКИПАЖ")});
  site.AddFilm("f08.html", {TitleLine(u"Щит и меч")});
  // The leading space is the first character, so the title lands on the symbol page and its link
  // keeps the space.
  site.AddFilm("f09.html", {TitleLine(u" ПРОБЕЛ")});
  site.AddFilm("f10.html", {TitleLine(u"Йольский кот")});
  site.AddFilm("f11.html", {TitleLine(u"АССА")});
  site.AddFilm("f12.html", {TitleLine(u"я шагаю по москве")});
  site.Run();

  EXPECT_EQ(site.Lines("indexes/0_02_a.html"),
            LetterPage("А", "А", {Link("f01.html", "андрей рублёв"), Link("f11.html", "АССА")}));
  EXPECT_EQ(site.Lines("indexes/0_25_sh.html"), LetterPage("Ш", "Ш", {Link("f06.html", "ШИНЕЛЬ")}));
  EXPECT_EQ(site.Lines("indexes/0_25_shch.html"),
            LetterPage("Щ", "Щ", {Link("f08.html", "Щит и меч")}));
  EXPECT_EQ(site.Lines("indexes/0_27_ye.html"), LetterPage("Э", "Э", {Link("f07.html", "ЭКИПАЖ")}));
  EXPECT_EQ(site.Lines("indexes/0_10_iy.html"),
            LetterPage("Й", "Й", {Link("f10.html", "Йольский кот")}));
  EXPECT_EQ(site.Lines("indexes/0_29_ya.html"),
            LetterPage("Я", "Я", {Link("f12.html", "я шагаю по москве")}));
  EXPECT_EQ(site.Lines("indexes/0_10_i.html"), LetterPage("И", "И", {}));
  EXPECT_EQ(site.Lines("indexes/0_07_e.html"), LetterPage("Е", "Е", {}));
  EXPECT_EQ(site.Lines("indexes/0_01_symb.html"),
            LetterPage("#", "символ или цифра",
                       {Link("f02.html", "Zardoz"), Link("f03.html", "2001: КОСМИЧЕСКАЯ ОДИССЕЯ"),
                        Link("f04.html", "ЁЛКИ"), Link("f09.html", " ПРОБЕЛ")}));

  // Every film with a title is on exactly one page, and the counts say so.
  const LetterTable& letters = site.catalog().letters;
  // Twelve films less f05, which has no title, make 11: 7 on the letter pages and 4 on the symbol
  // page.
  int total = 0;
  for (const LetterRow& row : letters.rows) total += std::stoi(Utf8(row.letter_count));
  EXPECT_EQ(total, 11);
  EXPECT_EQ(letters.rows[0].letter_count, u"4");
  // Row numbers differ from the numbers in file names: row 1 is the page 0_02_a.html.
  EXPECT_EQ(letters.rows[1].letter_count, u"2");
  EXPECT_EQ(letters.rows[25].letter_count, u"1");
  EXPECT_EQ(letters.rows[9].letter_count, u"0");
  EXPECT_EQ(letters.rows[29].letter_count, u"1");
}

TEST(LetterPagesTest, NoFilmsGiveThirtyEmptyPagesCountedZero) {
  TestSite site;
  site.Run();
  for (const LetterRow& row : site.catalog().letters.rows) {
    const auto lines = site.Lines("indexes/" + Utf8(row.page_file));
    EXPECT_EQ(lines.size(), 4u) << Utf8(row.page_file);
    EXPECT_EQ(row.letter_count, u"0");
  }
}

}  // namespace
}  // namespace orvandex
