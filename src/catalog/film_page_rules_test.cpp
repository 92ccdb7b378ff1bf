/*
 * Builds small film pages in memory and checks what ReadFilmPageFields takes from them. Read turns
 * a list of lines into page bytes, and ReadBytes puts bytes into a MemoryFile and hands it over
 * with the shared collator. The tests set the single fields, where the last matching line wins,
 * against the lists, which gain one item for each matching line in page order.
 */
#include "catalog/film_page_rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/codec.h"
#include "test_support/film_page.h"
#include "test_support/memory_file.h"

namespace orvandex {
namespace {

using test_support::DirectorLine;
using test_support::GenreLine;
using test_support::MemoryFile;
using test_support::PageBytes;
using test_support::QualityLine;
using test_support::TitleLine;

const Collator& Root() {
  static const std::unique_ptr<Collator> collator = Collator::ForLocale("");
  return *collator;
}

// Takes ready bytes, for the tests where the exact bytes of the page matter: the empty page and
// the one with bare line feeds.
FilmPageFields ReadBytes(std::string_view bytes) {
  MemoryFile page(bytes);
  return ReadFilmPageFields(page, Root());
}

FilmPageFields Read(std::initializer_list<std::u16string_view> lines) {
  return ReadBytes(PageBytes(lines));
}

// Converts to UTF-8 so that the expected lists can be written as ordinary string literals.
std::vector<std::string> Utf8All(const std::vector<std::u16string>& texts) {
  std::vector<std::string> out;
  for (const auto& t : texts) out.push_back(Utf8(t));
  return out;
}

TEST(FilmPageRulesTest, TakesAllFourFieldsOfAPage) {
  FilmPageFields f =
      Read({u"<html><body>", TitleLine(u"СОЛЯРИС"), u"", QualityLine(u"D"),
            DirectorLine(u"Андрей Тарковский"), GenreLine(u"Фантастика"), u"</body></html>"});
  EXPECT_EQ(Utf8(f.title), "СОЛЯРИС");
  EXPECT_EQ(Utf8(f.quality), "D");
  EXPECT_EQ(Utf8(f.director), "Андрей Тарковский");
  EXPECT_EQ(Utf8(f.genre), "Фантастика");
  EXPECT_EQ(Utf8All(f.director_lines), std::vector<std::string>{"Андрей Тарковский"});
  EXPECT_EQ(Utf8All(f.genre_lines), std::vector<std::string>{"Фантастика"});
  ASSERT_EQ(f.quality_lines.size(), 1u);
  // A quality entry carries the title known when its line was read, here that of the title line
  // above it.
  EXPECT_EQ(Utf8(f.quality_lines[0].title), "СОЛЯРИС");
}

TEST(FilmPageRulesTest, EmptyPageGivesNothing) {
  FilmPageFields f = ReadBytes("");
  EXPECT_TRUE(f.title.empty());
  EXPECT_TRUE(f.quality.empty());
  EXPECT_TRUE(f.director_lines.empty());
  EXPECT_TRUE(f.genre_lines.empty());
  EXPECT_TRUE(f.quality_lines.empty());
}

TEST(FilmPageRulesTest, QuotesInTheTitleBecomeApostrophes) {
  FilmPageFields f = Read({TitleLine(u"\"ИРОНИЯ\" \"СУДЬБЫ\"")});
  EXPECT_EQ(Utf8(f.title), "'ИРОНИЯ' 'СУДЬБЫ'");
}

TEST(FilmPageRulesTest, QualityLineBeforeTitleListsTheEmptyTitle) {
  // The title is still empty when the quality line is read, and the title line that follows does
  // not go back to fill the entry.
  FilmPageFields f = Read({QualityLine(u"0"), TitleLine(u"сталкер")});
  ASSERT_EQ(f.quality_lines.size(), 1u);
  EXPECT_EQ(Utf8(f.quality_lines[0].code), "0");
  EXPECT_EQ(f.quality_lines[0].title, u"");
  EXPECT_EQ(Utf8(f.title), "сталкер");
}

TEST(FilmPageRulesTest, TwoQualityLinesAreBothHandedOnAndTheSecondCodeStays) {
  FilmPageFields f = Read({TitleLine(u"зеркало"), QualityLine(u"0"), QualityLine(u"1")});
  ASSERT_EQ(f.quality_lines.size(), 2u);
  EXPECT_EQ(Utf8(f.quality_lines[0].code), "0");
  EXPECT_EQ(Utf8(f.quality_lines[1].code), "1");
  EXPECT_EQ(Utf8(f.quality), "1");
}

TEST(FilmPageRulesTest, TwoDirectorLinesAppendBothAndKeepTheSecond) {
  FilmPageFields f = Read({DirectorLine(u"Элем Климов"), DirectorLine(u"Лариса Шепитько")});
  EXPECT_EQ(Utf8All(f.director_lines),
            (std::vector<std::string>{"Элем Климов", "Лариса Шепитько"}));
  EXPECT_EQ(Utf8(f.director), "Лариса Шепитько");
}

struct DashCase {
  std::u16string text;
  const char* expected;
};

TEST(FilmPageRulesTest, EmptyOrDashBlankDirectorAndGenreBecomeDash) {
  // An empty text, "-" and "- " all come to "-", but a dash with two spaces stays as it is: this
  // is no general trimming of blanks.
  const DashCase cases[] = {{u"", "-"}, {u"- ", "-"}, {u"-", "-"}, {u"-  ", "-  "}};
  for (const auto& c : cases) {
    // The genre line is written out by hand so that the text stands right before the comma that
    // ends the genre; with an empty text the line holds ",США, 1999" and the genre is still "-".
    FilmPageFields f =
        Read({DirectorLine(c.text), u"<p><font size=\"1\">" + c.text + u",США, 1999</font></p>"});
    EXPECT_EQ(Utf8(f.director), c.expected) << Utf8(c.text);
    ASSERT_EQ(f.director_lines.size(), 1u);
    EXPECT_EQ(Utf8(f.director_lines[0]), c.expected);
    EXPECT_EQ(Utf8(f.genre), c.expected) << Utf8(c.text);
    ASSERT_EQ(f.genre_lines.size(), 1u);
    EXPECT_EQ(Utf8(f.genre_lines[0]), c.expected);
  }
}

// A missing line differs from an empty one: a director line without text appends "-", while a page
// without the line appends nothing.
TEST(FilmPageRulesTest, PageWithoutDirectorLineAppendsNoDirector) {
  FilmPageFields f = Read({TitleLine(u"ЗЕРКАЛО"), GenreLine(u"Драма")});
  EXPECT_TRUE(f.director.empty());
  EXPECT_TRUE(f.director_lines.empty());
  EXPECT_EQ(f.genre_lines.size(), 1u);
}

TEST(FilmPageRulesTest, LoneLineFeedsEndLinesToo) {
  // Joined by hand with a single "\n" and encoded directly, so PageBytes has no say in the line
  // ends.
  std::string bytes = EncodeCp1251(TitleLine(u"ИГЛА") + u"\n" + QualityLine(u"5"));
  FilmPageFields f = ReadBytes(bytes);
  EXPECT_EQ(Utf8(f.title), "ИГЛА");
  EXPECT_EQ(Utf8(f.quality), "5");
}

}  // namespace
}  // namespace orvandex
