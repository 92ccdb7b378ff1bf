/*
 * Holds a collator to fixed tables of answers for ordering, equality, sort keys and two helpers
 * that look at part of a text. The parameterized tests run once under the root collation and once
 * under ru_RU, with the same expected results. One table of pairs feeds the comparison, sort key
 * and thread tests, so a row added there reaches all three. Sort keys are judged by plain byte
 * order, which has to match the sign that Compare gives.
 */
#include "platform/collator.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace orvandex {
namespace {

// Reduces a result to -1, 0 or 1, since string compare promises only a sign: -7 gives 0 - 1 = -1.
int Sign(int n) { return (n > 0) - (n < 0); }

// The root collation and a locale whose own rules put Cyrillic before Latin: both must give the
// same answers.
class CollatorTest : public ::testing::TestWithParam<const char*> {
 protected:
  std::unique_ptr<Collator> collator_ = Collator::ForLocale(GetParam());
};

INSTANTIATE_TEST_SUITE_P(Locales, CollatorTest, ::testing::Values("", "ru_RU"),
                         [](const auto& info) {
                           // GoogleTest refuses an empty test name, so the root locale's "" needs
                           // a word of its own.
                           return std::string(info.param).empty() ? std::string("Root")
                                                                  : std::string(info.param);
                         });

struct Pair {
  std::u16string a;
  std::u16string b;
  int order;  // -1: a before b, 0: equal, 1: a after b
};

// A failure label ends in the row's index from 0, so 5 is the pair Е and Ё. An accent decides only
// between otherwise equal letters: ё still sorts before Ж.
const Pair kPairs[] = {
    {u"abc", u"ABC", 0},     {u"фильм", u"ФИЛЬМ", 0},
    {u"Фильм", u"фИЛЬМ", 0}, {u"#0000ff", u"#0000FF", 0},
    {u"", u"", 0},           {u"Е", u"Ё", -1},  // a secondary difference: not ignored
    {u"ё", u"Ж", -1},        {u"Ёлка", u"Елка", 1},
    {u"A", u"А", -1},                           // Latin A against Cyrillic А
    {u"a", u"б", -1},        {u"9", u"a", -1},  // digits, then Latin, then Cyrillic
    {u"z", u"а", -1},        {u"Zorro", u"Авария", -1},
    {u"1984", u"Zorro", -1}, {u"", u"a", -1},
    {u"abc", u"abcd", -1},   {u"abd", u"ABCD", 1},
};

TEST_P(CollatorTest, OrdersAndEqualsTexts) {
  for (const Pair& p : kPairs) {
    const std::string label = std::string(GetParam()) + ": " + std::to_string(&p - kPairs);
    EXPECT_EQ(Sign(collator_->Compare(p.a, p.b)), p.order) << label;
    // Swapping the texts must flip the sign, so each row also covers the opposite order.
    EXPECT_EQ(Sign(collator_->Compare(p.b, p.a)), -p.order) << label;
    EXPECT_EQ(collator_->Equal(p.a, p.b), p.order == 0) << label;
  }
}

TEST_P(CollatorTest, SortKeysAgreeWithCompare) {
  for (const Pair& p : kPairs) {
    const std::string label = std::string(GetParam()) + ": " + std::to_string(&p - kPairs);
    const std::string ka = collator_->SortKey(p.a);
    const std::string kb = collator_->SortKey(p.b);
    // std::string compares its bytes as unsigned, so key bytes above 0x7F sort after the lower
    // ones.
    EXPECT_EQ(Sign(ka.compare(kb)), p.order) << label;
    EXPECT_EQ(ka == kb, p.order == 0) << label;
  }
}

TEST_P(CollatorTest, LongTextsHaveFullSortKeys) {
  const std::u16string base(2000, u'ж');
  const std::u16string upper(2000, u'Ж');
  EXPECT_EQ(collator_->SortKey(base), collator_->SortKey(upper));
  // The texts differ only after 2000 equal letters; a key cut short would make them tie.
  EXPECT_LT(collator_->SortKey(base), collator_->SortKey(base + u"а"));
  EXPECT_LT(collator_->SortKey(base + u"а"), collator_->SortKey(upper + u"Б"));
}

TEST_P(CollatorTest, EmptyText) {
  EXPECT_TRUE(collator_->IsEmpty(u""));
  EXPECT_FALSE(collator_->IsEmpty(u" "));
  EXPECT_FALSE(collator_->IsEmpty(u"a"));
  EXPECT_FALSE(collator_->IsEmpty(u"0"));
}

TEST_P(CollatorTest, FirstCharEquals) {
  struct Case {
    std::u16string text;
    char16_t c;
    bool expected;
  };
  const Case cases[] = {
      {u"_film.html", u'_', true}, {u"Film", u'f', true}, {u"фильм", u'Ф', true},
      {u"Ёж", u'Е', false},        {u"Abc", u'b', false}, {u"", u'a', false},
      {u"A", u'А', false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(collator_->FirstCharEquals(c.text, c.c), c.expected)
        << std::string(GetParam()) + ": " + std::to_string(&c - cases);
  }
}

TEST_P(CollatorTest, SliceEquals) {
  struct Case {
    std::u16string text;
    size_t pos;
    std::u16string fixed;
    bool expected;
  };
  // Position 13 is the "#" just after the opening quote. A position equal to the length is still
  // valid, but only for an empty slice.
  const Case cases[] = {
      {u"<font color=\"#0000ff\">", 13, u"#0000FF", true},
      {u"<TD>Режиссер", 0, u"<td>", true},
      {u"<TD>Режиссер", 4, u"РЕЖИССЕР", true},
      {u"<TD>Режиссер", 4, u"Режиссёр", false},
      {u"abc", 1, u"bd", false},
      {u"abc", 1, u"bc", true},
      {u"abc", 2, u"cd", false},  // runs past the end
      {u"abc", 3, u"", true},     // an empty slice at the end
      {u"abc", 4, u"", false},    // starts past the end
      {u"abc", 100, u"a", false},
      {u"", 0, u"", true},
      {u"", 0, u"a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(collator_->SliceEquals(c.text, c.pos, c.fixed), c.expected)
        << std::string(GetParam()) + ": " + std::to_string(&c - cases);
  }
}

TEST_P(CollatorTest, SharedBetweenThreads) {
  std::vector<std::u16string> texts;
  for (const Pair& p : kPairs) {
    texts.push_back(p.a);
    texts.push_back(p.b);
  }
  std::vector<std::string> expected;
  for (const auto& t : texts) expected.push_back(collator_->SortKey(t));

  // Each thread counts in its own slot, so the counters need no lock; they are read only after the
  // joins.
  std::vector<int> mismatches(8, 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        for (size_t i = 0; i < texts.size(); ++i) {
          if (collator_->SortKey(texts[i]) != expected[i]) ++mismatches[t];
          // Wraps round, so the last text is compared with the first. Neighbours from different
          // rows have no order in the table, hence the sign taken from their keys.
          const size_t j = (i + 1) % texts.size();
          if (Sign(collator_->Compare(texts[i], texts[j])) !=
              Sign(expected[i].compare(expected[j]))) {
            ++mismatches[t];
          }
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

TEST(DefaultCollatorTest, IsOneSharedCollator) {
  EXPECT_EQ(&DefaultCollator(), &DefaultCollator());
  EXPECT_TRUE(DefaultCollator().Equal(u"Фильм", u"фильм"));
}

}  // namespace
}  // namespace orvandex
