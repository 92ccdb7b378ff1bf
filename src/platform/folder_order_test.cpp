#include "platform/folder_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/run_threads.h"

namespace orvandex {
namespace {

TEST(FolderOrderTest, SortsByUpperCaseThenByOriginal) {
  struct Case {
    std::vector<std::u16string> names;
    std::vector<std::u16string> expected;
  };
  const Case cases[] = {
      // "_" (U+005F) comes after the upper-case Latin letters but before lower-case ones, which
      // compare as their upper case; Cyrillic by its upper-case code units.
      {{u"b", u"A", u"a", u"_x", u"Б", u"а"}, {u"A", u"a", u"b", u"_x", u"а", u"Б"}},
      {{u"film2.html", u"Film1.html", u"FILM10.html", u"film1.html"},
       {u"Film1.html", u"film1.html", u"FILM10.html", u"film2.html"}},  // "." before "0"
      {{u"ab", u"A", u"a", u"AB"}, {u"A", u"a", u"AB", u"ab"}},         // a prefix first
      {{u"я", u"Ё", u"е", u"ё"}, {u"Ё", u"ё", u"е", u"я"}},             // Ё is U+0401, before А
      {{u"1", u"[", u"Z", u"z"}, {u"1", u"Z", u"z", u"["}},             // "[" is U+005B, after "Z"
      {{u"ß", u"SS", u"ss"}, {u"SS", u"ss", u"ß"}},                     // no full case mapping
      // Code units, not code points: the surrogates of U+1F600 come before U+FF5A.
      {{u"\uFF5A", u"\U0001F600"}, {u"\U0001F600", u"\uFF5A"}},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> names = c.names;
    std::sort(names.begin(), names.end(), FolderOrderLess);
    EXPECT_EQ(names, c.expected) << &c - cases;
  }
}

TEST(FolderOrderTest, LessIsStrict) {
  EXPECT_FALSE(FolderOrderLess(u"a", u"a"));
  EXPECT_TRUE(FolderOrderLess(u"A", u"a"));
  EXPECT_FALSE(FolderOrderLess(u"a", u"A"));
  EXPECT_TRUE(FolderOrderLess(u"", u"a"));
  EXPECT_FALSE(FolderOrderLess(u"a", u""));
}

// Names made of pieces that the order treats in every way it can: letters of both cases, Latin
// and Cyrillic, digits and signs between the cases, units whose upper case lies far away, lone
// surrogates and pairs, and pieces long enough that names differ beyond their first few units.
std::vector<std::u16string> MixedNames(size_t random_count) {
  const std::u16string pieces[] = {
      u"a",
      u"A",
      u"ab",
      u"AB",
      u"Ab",
      u"z",
      u"_",
      u"[",
      u"0",
      u"1",
      u"10",
      u".html",
      u"film",
      u"FILM",
      u"я",
      u"Я",
      u"ё",
      u"Ё",
      u"е",
      u"Е",
      u"ß",
      u"SS",
      u"\u0131",
      u"I",
      u"µ",
      u"\u039C",
      u"\u01C5",
      u"\u01C4",
      u"\uFF5A",
      u"\uFF3A",
      std::u16string(1, char16_t{0xD800}),
      std::u16string(1, char16_t{0xDFFF}),
      u"\U0001F600",
      u"\U00010428",
      u"\U00010400",
      u"long_name_of_",
      u"LONG_NAME_OF_",
  };
  std::vector<std::u16string> names;
  for (const std::u16string& first : pieces) {
    for (const std::u16string& second : pieces) names.push_back(first + second);
  }
  std::mt19937 random(24);
  for (size_t i = 0; i < random_count; ++i) {
    std::u16string name;
    for (size_t k = random() % 6; k > 0; --k) name += pieces[random() % std::size(pieces)];
    names.push_back(name);
  }
  std::shuffle(names.begin(), names.end(), random);
  return names;
}

// The places of `names` in the order of a stable sort by FolderOrderLess itself.
std::vector<size_t> OrderByLess(const std::vector<std::u16string>& names) {
  std::vector<size_t> order(names.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return FolderOrderLess(names[a], names[b]); });
  return order;
}

TEST(FolderOrderTest, SortGivesTheOrderOfTheComparisonTiesIncluded) {
  const struct {
    size_t random_names;
    bool over_threads;
  } cases[] = {
      {0, false},      // all pairs of pieces, a few hundred names, on the calling thread
      {20000, false},  // many names and many equal ones, in pieces merged on one thread
      {20000, true},   // the same spread over a run's threads
  };
  for (const auto& c : cases) {
    std::optional<RunThreads> run;
    if (c.over_threads) run.emplace();
    const std::vector<std::u16string> names = MixedNames(c.random_names);
    const std::vector<size_t> expected = OrderByLess(names);
    EXPECT_EQ(
        FolderOrderOf(names.size(), [&](size_t i) -> const std::u16string& { return names[i]; }),
        expected)
        << c.random_names << " " << c.over_threads;
    std::vector<FileSystem::StampedEntry> entries;
    for (size_t i = 0; i < names.size(); ++i) {
      entries.push_back({{names[i], FileSystem::EntryKind::kOrdinaryFile}, {.size = i}});
    }
    SortInFolderOrder(entries);
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
      ASSERT_EQ(entries[k].stamp.size, expected[k]) << k;
      ASSERT_EQ(entries[k].entry.name, names[expected[k]]) << k;
    }
  }
}

TEST(FolderOrderTest, SortOfNoNameOrOne) {
  EXPECT_TRUE(FolderOrderOf(0, [](size_t) -> const std::u16string& { std::abort(); }).empty());
  const std::u16string lone = u"film.html";
  EXPECT_EQ(FolderOrderOf(1, [&](size_t) -> const std::u16string& { return lone; }),
            std::vector<size_t>{0});
}

}  // namespace
}  // namespace orvandex
