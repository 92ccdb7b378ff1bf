#include "catalog/reading_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/film_page_rules.h"
#include "catalog/folder_scan.h"
#include "platform/codec.h"
#include "platform/error.h"
#include "test_support/film_page.h"
#include "test_support/memory_file.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::TempFolder;

class ReadingPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.html", "b.html", "c.html"}) {
      site_.Write(std::string("files/") + name, "page");
    }
    ScanFilmFolder(site_.root(), Env::Default(), films_);
  }
  TempFolder site_;
  FilmTable films_;
};

TEST_F(ReadingPassTest, PagesAreTakenInRowOrderWithAYieldAfterEach) {
  std::vector<std::string> seen;
  ReadFilmPagesInRowOrder(
      FilmFolder(site_.root()), films_, Env::Default(),
      [&](const YieldPoint& point) {
        seen.push_back("yield " + std::to_string(point.done) + "/" + std::to_string(point.total));
        return true;
      },
      [](int, ReadableFile&, FieldTextBudget&) {},
      [&](int i) { seen.push_back("take " + Utf8(films_.row(i).file_name)); });
  EXPECT_EQ(seen, (std::vector<std::string>{"take a.html", "yield 1/3", "take b.html", "yield 2/3",
                                            "take c.html", "yield 3/3"}));
}

// Pages whose fields hold more text in all than any catalogue: the run's budget stops the pass,
// naming the film folder, before they can take any amount of memory.
TEST_F(ReadingPassTest, FieldTextBeyondTheBudgetStopsThePass) {
  constexpr size_t kMost = FieldTextBudget::kMostCharacters;
  for (size_t per_page : {kMost / 3, kMost / 3 + 1}) {
    const bool stops = 3 * per_page > kMost;
    try {
      ReadFilmPagesInRowOrder(
          FilmFolder(site_.root()), films_, Env::Default(), nullptr,
          [&](int, ReadableFile&, FieldTextBudget& budget) { budget.Charge(per_page); },
          [](int) {});
      EXPECT_FALSE(stops) << per_page;
    } catch (const Error& e) {
      EXPECT_TRUE(stops) << per_page;
      EXPECT_EQ(std::string(e.what()).rfind(Utf8(FilmFolder(site_.root())) +
                                                ": the film pages give more than 8388608 "
                                                "characters of titles, directors and genres",
                                            0),
                0u)
          << e.what();
    }
  }
}

// A quality line copies the title that the page holds at that moment: a page of a long title
// and many quality lines charges every copy, so one page cannot take any amount of memory.
TEST(FieldTextBudgetTest, EveryCopyOfAFieldIsCharged) {
  const std::u16string title(100000, u'x');
  std::string page = test_support::PageBytes({test_support::TitleLine(title)});
  for (int q = 0; q < 100; ++q) page += test_support::PageBytes({test_support::QualityLine(u"0")});
  test_support::MemoryFile file(page);
  FieldTextBudget budget(u"files/", 50 * title.size());
  try {
    ReadFilmPageFields(file, DefaultCollator(), &budget);
    ADD_FAILURE() << "a page of a hundred copies of a long title passed a budget of fifty";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("files/: the film pages give more than 5000000", 0), 0u)
        << e.what();
  }
}

}  // namespace
}  // namespace orvandex
