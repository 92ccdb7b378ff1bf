/*
 * Checks the home page by running the whole build on small scratch sites and reading "index.html"
 * back as a list of lines. Lines are addressed by fixed index, which works because the page has
 * the same number of lines whatever the films or settings are. A line added to or removed from the
 * page therefore shifts the indexes after it and changes kHomePageLines.
 */
#include "site/home_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/test_site.h"

namespace orvandex {
namespace {

using test_support::QualityLine;
using test_support::TestSite;
using test_support::TitleLine;

// Three lines of head and heading, 30 letter rows and 25 lines from the new-films link to the
// closing line: 3 + 30 + 25 = 58.
constexpr size_t kHomePageLines = 58;

TEST(HomePageTest, DateTextHasNoLeadingZeros) {
  struct Case {
    CalendarDate date;
    const char* text;
  };
  // The cases cover one digit in both day and month, in the month only, the first day of a year,
  // and 10/10, where the zero belongs to the number and must stay.
  const Case cases[] = {
      {{5, 3, 2006}, "5/3/2006"},
      {{25, 12, 2006}, "25/12/2006"},
      {{1, 1, 2007}, "1/1/2007"},
      {{10, 10, 2010}, "10/10/2010"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8(DateText(c.date)), c.text);
}

// Six films are chosen so that the counts can be told apart: two sought, one untranslated, one
// director, one genre, and four in the collection.
TEST(HomePageTest, CountsDateAndFixedLines) {
  TestSite site;
  site.AddFilm("f1.html", {TitleLine(u"солярис"), QualityLine(u"0")});
  site.AddFilm("f2.html", {TitleLine(u"сталкер"), QualityLine(u"0")});
  site.AddFilm("f3.html", {TitleLine(u"ЗеРкАлО"), QualityLine(u"1")});
  // The Latin title puts this film in the first letter row, the one for digits, Latin letters and
  // symbols.
  site.AddFilm("f4.html", {TitleLine(u"ZARDOZ"), QualityLine(u"D")});
  site.AddFilm("f5.html", {TitleLine(u"АССА")});  // no quality: in the collection
  site.AddFilm("f6.html", {TitleLine(u"АЭЛИТА"), test_support::DirectorLine(u"Протазанов"),
                           test_support::GenreLine(u"Фантастика")});
  // The date of the statistics and the year of the footer are two readings of the clock.
  site.clock() = test_support::FixedClock({CalendarDate{31, 12, 2006}, CalendarDate{1, 1, 2007}});
  site.Run();

  const auto lines = site.Lines("index.html");
  // An assertion that stops the test, since the indexing below would run past the end of a shorter
  // page.
  ASSERT_EQ(lines.size(), kHomePageLines);
  EXPECT_EQ(lines[0], "<html><head>");
  EXPECT_EQ(lines[1], test_support::kMetaLine);
  EXPECT_EQ(lines[2],
            "<title>KSD: Dorvetta</title></head><body><font face=\"arial\" size=\"2\">ЧАСТНАЯ "
            "КОЛЛЕКЦИЯ ФИЛЬМОВ КСД.<br>");
  EXPECT_EQ(lines[3], " <A href=\"indexes/0_01_symb.html\">0-9,A-Z,символ</A> (1)&nbsp&nbsp");
  // АССА and АЭЛИТА make the two.
  EXPECT_EQ(lines[4], " <A href=\"indexes/0_02_a.html\">А</A> (2)&nbsp&nbsp");
  // A letter without films keeps its row and link, with a count of 0.
  EXPECT_EQ(lines[5], " <A href=\"indexes/0_03_b.html\">Б</A> (0)&nbsp&nbsp");
  EXPECT_EQ(lines[32], " <A href=\"indexes/0_29_ya.html\">Я</A> (0)&nbsp&nbsp");
  EXPECT_EQ(lines[33], " <br><A href=\"New.html\">НОВЫЕ ФИЛЬМЫ</A><br>");
  // The summary links have a backslash after the folder, while the letter links above have a
  // forward slash.
  EXPECT_EQ(lines[34], "<A href=\"indexes\\directors.html\">+ РЕЖИССЕРЫ</A> (1)<br>");
  EXPECT_EQ(lines[35], "<A href=\"indexes\\genere.html\">+ ЖАНРЫ</A> (1)<br>");
  EXPECT_EQ(lines[36], "<A href=\"indexes\\ask.html\">+ В РОЗЫСКЕ</A> (2)<br>");
  EXPECT_EQ(lines[37], "<A href=\"indexes\\translate.html\">+ БЕЗ ПЕРЕВОДА</A> (1)<br>");
  EXPECT_EQ(lines[38], "<A href=\"_SVHS.html\">+ На кассетах SVHS</a><br>");
  EXPECT_EQ(lines[39], "------------------------<br>");
  // Six films less the two with quality "0" leave 4; the film with no quality line and the
  // untranslated one both count as in the collection.
  EXPECT_EQ(lines[40],
            "Каталог фильмов создан 31/12/2006.<br>Фильмов в каталоге: 6.<br>Фильмов в "
            "коллекции: 4.<br>");
  EXPECT_EQ(lines[45],
            "Бесплатная программа автора сайта с исходными текстами на языке C++ для создания "
            "индексных файлов навигации этого сайта <a href=\"add/DorvettaProg.zip\">"
            "DorvettaProg.zip</a><br>");
  EXPECT_EQ(lines[46], "------------------------<br>");
  EXPECT_EQ(lines[55],
            "Сайт оптимизирован для просмотра на смартфонах и коммуникаторах с операционной "
            "системой WindowsCE и выше.</font></p>");
  // 2007 comes from the second clock reading, although the statistics line shows 2006.
  EXPECT_EQ(lines[56], "<p><font size=\"1\">&copy; Dorvetta, 2007</font></p>");
  EXPECT_EQ(lines[57], "</font></font></body></html>");
  EXPECT_EQ(site.clock().reads(), 2u);

  // The two long paragraphs: the disclaimer after its opening, and the terms of use.
  const std::string disclaimer_start = "<p><font size=\"1\"";
  // Searching backwards from position 0 can match only at the start, so this is a prefix check.
  ASSERT_EQ(lines[52].rfind(disclaimer_start, 0), 0u);
  // The length is taken in UTF-16 units because a Cyrillic letter is two bytes in UTF-8. The
  // opening is plain ASCII, so its byte length can be subtracted directly. It stops before the
  // closing bracket of the tag, which is therefore among the 670.
  EXPECT_EQ(Utf16(lines[52]).size() - disclaimer_start.size(), 670u);
  EXPECT_EQ(Utf16(lines[53]).size(), 462u);
}

// Each value differs from its default, so a line that ignored its setting would fail.
TEST(HomePageTest, SettingsFillTheirLines) {
  TestSite site;
  HomePageSettings settings;
  settings.catalog_site_url = u"http://catalog.test/amc";
  settings.catalog_site_label = u"catalog.test/amc";
  settings.xvid_site_url = u"http://xvid.test/";
  settings.contact_address_text = u"автор собака сайт точка test";
  site.RunWith(FileSystem::Default(), nullptr, settings);

  const auto lines = site.Lines("index.html");
  ASSERT_EQ(lines.size(), kHomePageLines);
  EXPECT_EQ(lines[43],
            "Программа для просмотра AMC <a href=\"add/amoviecatalog.zip\">amoviecatalog.zip</a>"
            " - версия 3.5.0.2. Более новые версии этой программы на сайте авторов <a "
            "href=\"http://catalog.test/amc\">catalog.test/amc</a><br>");
  EXPECT_EQ(lines[47],
            "<a href=\"add/codec.zip\">Кодек Xvid</a> - эту версию использует автор сайта. <a "
            "href=\"http://xvid.test/\">Более поздние версии Xvid</a> автор считает менее "
            "удачными.<br>");
  EXPECT_EQ(lines[54],
            "Связаться с автором сайта, в том числе по вопросам исправления ошибок и размещения "
            "рекламы, можно по адресу автор собака сайт точка test.<br>");
}

// With no films the page still has its full length, because the letter rows do not depend on there
// being any.
TEST(HomePageTest, NoFilmsGiveZeroCounts) {
  TestSite site;
  site.Run();
  const auto lines = site.Lines("index.html");
  ASSERT_EQ(lines.size(), kHomePageLines);
  EXPECT_EQ(lines[34], "<A href=\"indexes\\directors.html\">+ РЕЖИССЕРЫ</A> (0)<br>");
  EXPECT_EQ(lines[36], "<A href=\"indexes\\ask.html\">+ В РОЗЫСКЕ</A> (0)<br>");
  EXPECT_EQ(lines[37], "<A href=\"indexes\\translate.html\">+ БЕЗ ПЕРЕВОДА</A> (0)<br>");
  // The test sets no clock, so the date is the one TestSite starts with.
  EXPECT_EQ(lines[40],
            "Каталог фильмов создан 5/3/2006.<br>Фильмов в каталоге: 0.<br>Фильмов в "
            "коллекции: 0.<br>");
}

}  // namespace
}  // namespace orvandex
