#include "platform/folder_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace orvandex
