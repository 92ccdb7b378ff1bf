/*
 * Checks PrepareNameList in two ways: on fixed lists with the expected result written out, and on
 * random lists against StepByStep, a slow and direct model of the same sorting and removal.
 * NameList makes no sort keys itself, so the tests pass in Collator::SortKey of each text through
 * Append. A last test fills a list to its capacity and appends once more.
 */
#include "catalog/name_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/codec.h"
#include "platform/collator.h"
#include "platform/error.h"

namespace orvandex {
namespace {

// The film folder that the errors name.
constexpr std::u16string_view kFolder = u"/site/files/";

const Collator& Root() {
  static const std::unique_ptr<Collator> collator = Collator::ForLocale("");
  return *collator;
}

// Appends one entry with its sort key, as a run's reading pass does for each line it reads.
void Append(NameList& list, std::u16string text, std::string sort_key, const char* what = "names") {
  // Extend runs first, as an argument, and gives the index of the new entry; when it throws, Set
  // is not reached and the list is unchanged.
  list.Set(list.Extend(1, what, kFolder), std::move(text), std::move(sort_key));
}

std::vector<std::u16string> EntriesOf(const NameList& list) {
  std::vector<std::u16string> entries;
  for (int k = 0; k < list.count(); ++k) entries.push_back(list.entry(k));
  return entries;
}

// The order of the arguments is the order of appending, which decides which of several equal texts
// stays.
std::vector<std::string> Prepared(std::initializer_list<const char*> appended) {
  NameList list;
  for (const char* text : appended) Append(list, Utf16(text), Root().SortKey(Utf16(text)));
  PrepareNameList(list);
  std::vector<std::string> out;
  for (const auto& e : EntriesOf(list)) out.push_back(Utf8(e));
  return out;
}

using Names = std::vector<std::string>;

TEST(PrepareNameListTest, SortsAndKeepsOneEntryPerText) {
  struct Case {
    const char* name;
    std::initializer_list<const char*> appended;
    Names expected;
  };
  // In both case-only examples of three entries the sort starts from the order 2, 0, 1. If entry 2
  // equals entry 0, it stands in front and is kept; if it is a different text, entry 0 still
  // stands before entry 1 and is kept.
  const Case cases[] = {
      {"empty", {}, {}},
      {"one entry", {"Феллини"}, {"Феллини"}},
      {"sorted by text comparison",
       {"Вайда", "Антониони", "Бергман"},
       {"Антониони", "Бергман", "Вайда"}},
      {"digits, then Latin, then Cyrillic",
       {"Яков", "Bergman", "2 режиссера", "Alan"},
       {"2 режиссера", "Alan", "Bergman", "Яков"}},
      {"case-only repeat keeps the earliest when the last differs",
       {"андрей тарковский", "Андрей Тарковский", "Вайда"},
       {"андрей тарковский", "Вайда"}},
      {"case-only repeat keeps the one appended last",
       {"Андрей Тарковский", "Вайда", "АНДРЕЙ ТАРКОВСКИЙ"},
       {"АНДРЕЙ ТАРКОВСКИЙ", "Вайда"}},
      {"alphabetically last is also appended last",
       {"Бергман", "Антониони", "Вайда"},
       {"Антониони", "Бергман", "Вайда"}},
      {"three equal neighbours shrink to one",
       {"Драма", "драма", "ДРАМА", "Комедия"},
       {"Драма", "Комедия"}},
      {"dash entries end as one", {"-", "Вайда", "-", "-"}, {"-", "Вайда"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Prepared(c.appended), c.expected) << c.name;
}

// The list procedures written out step by step as the site's original program ran them: the
// last entry into slot 0, a bottom-up merge sort alternating between the list and a scratch
// list, and the removal of each repeat by shifting the rest of the list down.
std::vector<std::u16string> StepByStep(std::vector<std::u16string> appended) {
  const int count0 = static_cast<int>(appended.size());
  std::vector<std::u16string> list(count0 + 1);
  for (int k = 0; k < count0; ++k) list[k + 1] = appended[k];
  int count = count0;
  // Slot `count` keeps its copy of the last entry, but the sort covers slots 0 to count - 1 only,
  // so each entry takes part once. For an empty list this assigns the empty slot 0 to itself.
  list[0] = list[count];
  const Collator& c = Root();
  {
    const int n = count;
    std::vector<std::u16string> scratch(n + 1);
    std::vector<std::u16string>* source = &list;
    std::vector<std::u16string>* target = &scratch;
    bool wrote_scratch = false;
    // `d` is the length of the runs already sorted and doubles with each pass: five entries take
    // passes with 1, 2 and 4.
    for (int d = 1; d < n; d *= 2) {
      int o = 0;
      while (o + d <= n) {
        int left = o, left_end = o + d, right = o + d, right_end = std::min(o + 2 * d, n);
        int out = o;
        while (left < left_end && right < right_end) {
          // The right entry goes first only when it is strictly smaller; on a tie the left one
          // does, which keeps the sort stable.
          if (c.Compare((*source)[left], (*source)[right]) > 0) {
            (*target)[out++] = (*source)[right++];
          } else {
            (*target)[out++] = (*source)[left++];
          }
        }
        while (left < left_end) (*target)[out++] = (*source)[left++];
        while (right < right_end) (*target)[out++] = (*source)[right++];
        o = right_end;
      }
      // A last run without a partner is copied as it is, since the next pass reads from this
      // target.
      for (int p = o; p < n; ++p) (*target)[p] = (*source)[p];
      wrote_scratch = (target == &scratch);
      std::swap(source, target);
    }
    // After an odd number of passes the result lies in the scratch list: five entries take three
    // passes and have to be copied back.
    if (wrote_scratch) {
      for (int p = 0; p < n; ++p) list[p] = scratch[p];
    }
  }
  int i = 0;
  while (i + 1 < count) {
    if (c.Equal(list[i], list[i + 1])) {
      // The last step reads slot `count`, which exists because the list was made one slot longer
      // than the number of entries.
      for (int m = i + 1; m <= count - 1; ++m) list[m] = list[m + 1];
      --count;
    } else {
      // The index moves on only when nothing was removed, so the entry shifted into the next slot
      // is compared with the same one and three equal texts shrink to one.
      ++i;
    }
  }
  list.resize(count);
  return list;
}

TEST(PrepareNameListTest, GivesWhatTheStepByStepProceduresGive) {
  // Sixteen texts, many of them differing only in case, so that the lists are rich in repeats;
  // StepByStep compares the texts themselves while PrepareNameList compares their keys, and both
  // must agree.
  const char16_t* pool[] = {u"Вайда",   u"вайда",     u"ВАЙДА", u"Бергман", u"бергман", u"-",
                            u"Fellini", u"FELLINI",   u"Ёж",    u"Еж",      u"еж",      u"Ж",
                            u"1917",    u"Antonioni", u"Я",     u"я"};
  // A fixed seed gives the same sequence in every run, so a round that fails can be repeated.
  std::mt19937 random(20061225);
  for (int round = 0; round < 300; ++round) {
    // Lengths from 0 to 23 take in the lists of none or one entry, which PrepareNameList returns
    // untouched.
    const int n = static_cast<int>(random() % 24);
    std::vector<std::u16string> appended;
    NameList list;
    for (int k = 0; k < n; ++k) {
      appended.push_back(pool[random() % std::size(pool)]);
      Append(list, appended.back(), Root().SortKey(appended.back()));
    }
    PrepareNameList(list);
    EXPECT_EQ(EntriesOf(list), StepByStep(appended)) << "round " << round;
    // Keys are sorted and moved apart from the texts, so each one is checked to be still beside
    // its own text.
    for (int k = 0; k < list.count(); ++k) EXPECT_EQ(list.key(k), Root().SortKey(list.entry(k)));
  }
}

TEST(NameListTest, AppendBeyondTheCapacityIsAnErrorNamingTheSiteAndTheLimit) {
  NameList list;
  // The list is never sorted here, so a plain "x" can serve as the key. Once it is full, Extend
  // finds 1 greater than 50000 - 50000 and throws before it resizes anything.
  for (int k = 0; k < NameList::kCapacity; ++k) Append(list, u"x", "x", "director lines");
  try {
    Append(list, u"x", "x", "director lines");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "/site/files/: more than 50000 director lines in one run");
  }
}

}  // namespace
}  // namespace orvandex
