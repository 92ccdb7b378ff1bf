#include "catalog/reading_pass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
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

// The run's message names the page whose fields took the most of the budget, whichever page's
// charge passes it, and sends the user nowhere else.
TEST_F(ReadingPassTest, FieldTextBeyondTheBudgetNamesThePageThatTookTheMost) {
  constexpr size_t kMost = FieldTextBudget::kMostCharacters;
  const std::map<std::string, size_t> charges = {
      {"a.html", kMost / 4}, {"b.html", kMost / 2}, {"c.html", kMost / 2}};
  for (const char* most : {"b.html", "c.html"}) {
    SCOPED_TRACE(most);
    try {
      ReadFilmPagesInRowOrder(
          FilmFolder(site_.root()), films_, Env::Default(), nullptr,
          [&](int i, ReadableFile&, FieldTextBudget& budget) {
            const std::string name = Utf8(films_.row(i).file_name);
            budget.Charge(charges.at(name) + (name == most ? 1 : 0));
          },
          [](int) {});
      ADD_FAILURE() << "the pages passed the budget";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()),
                Utf8(FilmFolder(site_.root())) +
                    ": the film pages give more than 8388608 characters of titles, directors and "
                    "genres, far more than a catalogue of films does; the most of them, " +
                    std::to_string(kMost / 2 + 1) + " characters, came from " + most +
                    " (lines of a megabyte?)");
    }
  }
}

// A request to stop is answered inside a huge page, on the thread that reads it: the pass yields
// after every few megabytes of the page, and a stop there comes back as RunCancelled from the
// worker, with the page read no further.
TEST_F(ReadingPassTest, StopInsideAPageEndsItsReading) {
  site_.Write("files/b.html", std::string(3 * kBytesBetweenYields, 'x'));
  std::atomic<size_t> read_of_b{0};
  std::atomic<int> yields_inside{0};
  EXPECT_THROW(ReadFilmPagesInRowOrder(
                   FilmFolder(site_.root()), films_, Env::Default(),
                   [&](const YieldPoint& point) {
                     if (point.stage != YieldPoint::Stage::kInsidePage) return true;
                     ++yields_inside;
                     return point.done != 2;
                   },
                   [&](int i, ReadableFile& page, FieldTextBudget&) {
                     char piece[64 * 1024];
                     while (const size_t got = page.Read(piece, sizeof piece)) {
                       if (i == 2) read_of_b += got;
                     }
                   },
                   [](int) {}),
               RunCancelled);
  EXPECT_EQ(yields_inside, 1);
  EXPECT_EQ(read_of_b, kBytesBetweenYields);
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
