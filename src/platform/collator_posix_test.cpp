// The ICU collator's shortcut: where it tells two texts equal or unequal from their characters
// alone, it must give the answer of the full comparison, in every locale and for the characters
// that collate in the most involved ways.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/codec.h"
#include "platform/collator.h"

namespace orvandex {
namespace {

// Waits until the collator's shortcut is at work (it starts on a thread of its own).
void AwaitShortcut(const Collator& collator) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (collator.EqualAtAGlance(u"a", u"b") == Collator::Glance::kUnknown &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(collator.EqualAtAGlance(u"a", u"b"), Collator::Glance::kUnequal);
}

TEST(CollatorShortcutTest, NeverDisagreesWithTheFullComparison) {
  // Letters in both cases, accents precomposed and combining, a contraction of Czech ("ch") and
  // of Cyrillic ("и" and the combining breve make "й"), Ё, characters the comparison ignores,
  // full-width forms, digits and the punctuation of the page rules.
  const std::u16string alphabet =
      u"aAáeEéëёЁеЕиИйЙ\u0306\u0301\u0308chCH\u00AD\u200B_\uFF3F.\uFF0E-0\uFF10#<\"~ ";
  for (const char* locale : {"", "ru_RU", "cs_CZ", "de_DE"}) {
    SCOPED_TRACE(locale);
    std::unique_ptr<Collator> collator = Collator::ForLocale(locale);
    AwaitShortcut(*collator);
    unsigned seed = 2024;
    auto next = [&seed] {
      seed = seed * 1103515245 + 12345;
      return seed >> 16;
    };
    int answered = 0;
    for (int n = 0; n < 20000; ++n) {
      std::u16string a;
      for (unsigned k = next() % 4; k > 0; --k) a += alphabet[next() % alphabet.size()];
      // Often the same text with one place changed, so that equal texts come up too.
      std::u16string b = a;
      if (!b.empty() && next() % 2 == 0) {
        b[next() % b.size()] = alphabet[next() % alphabet.size()];
      } else if (next() % 3 == 0) {
        b += alphabet[next() % alphabet.size()];
      }
      const Collator::Glance glance = collator->EqualAtAGlance(a, b);
      if (glance == Collator::Glance::kUnknown) continue;
      ++answered;
      EXPECT_EQ(glance == Collator::Glance::kEqual, collator->Compare(a, b) == 0)
          << "\"" << Utf8(a) << "\" and \"" << Utf8(b) << "\"";
    }
    EXPECT_GT(answered, 1000);  // the shortcut is at work
  }
}

TEST(CollatorShortcutTest, TellsPlainTextsAtAGlance) {
  std::unique_ptr<Collator> collator = Collator::ForLocale("ru_RU");
  AwaitShortcut(*collator);
  struct Case {
    const char16_t* a;
    const char16_t* b;
    Collator::Glance glance;
  };
  const Case cases[] = {
      {u"#0000ff", u"#0000FF", Collator::Glance::kEqual},
      {u"<p>ТЕХ.КАЧ.:", u"<p>Тех.кач.:", Collator::Glance::kEqual},
      {u"<p><font size", u"<p>Тех.кач.:", Collator::Glance::kUnequal},
      {u"Фильм", u"", Collator::Glance::kUnequal},
      {u"ab", u"abc", Collator::Glance::kUnequal},
      // Characters that are not simple leave the answer to the full comparison.
      {u"\u00AD.", u".", Collator::Glance::kUnknown},
      {u"й", u"и\u0306", Collator::Glance::kUnknown},
      {u"Ёлка", u"Елка", Collator::Glance::kUnknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(collator->EqualAtAGlance(c.a, c.b), c.glance) << Utf8(c.a) << " / " << Utf8(c.b);
  }
}

}  // namespace
}  // namespace orvandex
