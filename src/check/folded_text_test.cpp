#include "check/folded_text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace orvandex {
namespace {

// IsFolded stands for comparing the folded text with the text, so the two must agree on every
// text, those that fold to themselves only at a glance included.
TEST(FoldedTextTest, IsFoldedIffFoldingChangesNothing) {
  const std::u16string texts[] = {
      u"",       u"а",          u" ",        u"  ",       u"\u00A0",   u"а б",
      u"а  б",   u"а б ",       u" а б",     u"а\u00A0б", u"Ё",        u"ё",
      u"Е",      u"а-б",        u"а\u2013б", u"а\u2014б", u"а\u2212б", u"а - б",
      u"а -  б", u"Тарковский", u"- ",       u"-",
  };
  for (size_t t = 0; t < std::size(texts); ++t) {
    EXPECT_EQ(IsFolded(texts[t]), Folded(texts[t]) == texts[t]) << "text " << t;
  }
}

}  // namespace
}  // namespace orvandex
