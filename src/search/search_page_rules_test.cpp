/*
 * Checks how the titles, the quality code and the listed pieces of a film page come out of its
 * lines. Each test hands its lines to Read, which turns them into page bytes and runs them through
 * the real line reader, so the choice of kept lines is exercised together with the rules. The
 * order of the lines in a test matters, because a quality line takes the titles as they stand at
 * that moment.
 */
#include "search/search_page_rules.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/codec.h"
#include "test_support/film_page.h"
#include "test_support/memory_file.h"

namespace orvandex {
namespace {

using test_support::MemoryFile;
using test_support::PageBytes;
using test_support::QualityLine;
using test_support::SecondTitleLine;
using test_support::TitleLine;

// The collator is built on the first call and then shared by all later ones, so the tests compare
// texts under the same rules.
const Collator& Root() {
  static const std::unique_ptr<Collator> collator = Collator::ForLocale("");
  return *collator;
}

SearchPageFields Read(std::initializer_list<std::u16string_view> lines) {
  const std::string bytes = PageBytes(lines);
  MemoryFile page(bytes);
  return ReadSearchPageFields(page, Root());
}

TEST(SearchPageRulesTest, RewritesTitlesForTheList) {
  struct Case {
    const char16_t* title;
    const char* expected;
  };
  // In "X ~ ~Y" the first pair gives "X; ~Y" and the scan, now just past the semicolon, still
  // meets the second pair. In "X  ~Y" only the blank next to the tilde is taken, so the other one
  // stays.
  const Case cases[] = {
      {u"X ~ Y", "X; Y"},
      {u"X~Y", "X~Y"},
      {u"X ~~Y", "X;~Y"},
      {u"X ~ ~Y", "X;;Y"},
      {u"X  ~Y", "X ;Y"},
      {u"A ~ B ~ C", "A; B; C"},
      {u"X ~", "X;"},
      {u"\"Мимино\"", "'Мимино'"},
      {u"\"Х\" ~ \"У\"", "'Х'; 'У'"},
  };
  for (const Case& c : cases) {
    // The same text goes in as title and as second title, since each has its own rewrite call.
    SearchPageFields f = Read({TitleLine(c.title), SecondTitleLine(c.title), QualityLine(u"0")});
    EXPECT_EQ(Utf8(f.title), c.expected) << Utf8(c.title);
    EXPECT_EQ(Utf8(f.second_title), c.expected) << Utf8(c.title);
  }
}

TEST(SearchPageRulesTest, ListsSoughtAndUntranslatedFilmsOnly) {
  struct Case {
    const char16_t* code;
    size_t listed;
  };
  // The code is stored for every row, even where nothing is listed.
  const Case cases[] = {{u"0", 1}, {u"1", 1}, {u"2", 0}, {u"D", 0}, {u"X", 0}};
  for (const Case& c : cases) {
    SearchPageFields f =
        Read({TitleLine(u"ЗЕРКАЛО"), SecondTitleLine(u"Zerkalo"), QualityLine(c.code)});
    EXPECT_EQ(f.listed.size(), c.listed) << Utf8(c.code);
    EXPECT_EQ(f.quality, c.code);
  }
}

TEST(SearchPageRulesTest, ListsTheTitlesHeldWhenTheQualityLineIsRead) {
  SearchPageFields f = Read({TitleLine(u"первый"), QualityLine(u"0"), SecondTitleLine(u"Second"),
                             QualityLine(u"1"), TitleLine(u"второй")});
  // Stops the test here on a wrong count, as the lines below index both entries.
  ASSERT_EQ(f.listed.size(), 2u);
  EXPECT_EQ(Utf8(f.listed[0].title), "первый");
  EXPECT_EQ(f.listed[0].second_title, u"");
  EXPECT_EQ(Utf8(f.listed[1].title), "первый");
  EXPECT_EQ(Utf8(f.listed[1].second_title), "Second");
  // The last title replaces the field but not the copies already listed.
  EXPECT_EQ(Utf8(f.title), "второй");
}

TEST(SearchPageRulesTest, PageWithoutQualityLineListsNothing) {
  SearchPageFields f = Read({TitleLine(u"сталкер"), SecondTitleLine(u"Stalker")});
  EXPECT_TRUE(f.listed.empty());
}

}  // namespace
}  // namespace orvandex
