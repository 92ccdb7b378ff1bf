// The publish's section of the site's digest as the writing runs meet it: a digest that a publish
// wrote where there was none knows no film page (every page is read, and the outputs are a clean
// run's), and every run that writes the digest keeps the section as it was.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "catalog/catalog.h"
#include "catalog/digest_header.h"
#include "catalog/folder_scan.h"
#include "platform/codec.h"
#include "platform/collator.h"
#include "platform/env.h"
#include "search/make_search_file.h"
#include "site/make_indexes.h"
#include "store/site_digest.h"
#include "test_support/file_times.h"
#include "test_support/film_page.h"
#include "test_support/fixed_clock.h"
#include "test_support/run_files.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::TempFolder;

constexpr int kFilms = 6;
constexpr int64_t kPagesTime = 1'600'000'000'000'000'000;

void WriteFilms(const TempFolder& site) {
  site.MakeFolder("indexes");
  const std::u16string directors[] = {u"Андрей Тарковский", u"Эльдар Рязанов", u"Boorman"};
  for (int k = 0; k < kFilms; ++k) {
    const std::u16string number = Utf16(std::to_string(10 + k));
    const std::string name = "files/p" + std::to_string(10 + k) + ".html";
    site.Write(name, test_support::PageBytes({test_support::TitleLine(u"Фильм " + number),
                                              test_support::DirectorLine(directors[k % 3]),
                                              test_support::GenreLine(u"Драма")}));
    // Long before any digest is taken, so that no page is racy by it.
    test_support::SetModifiedTime(site.path() / name, kPagesTime);
  }
}

enum class Command { kIndexes, kSearch };

// Runs `command` on `site`; the outputs it leaves, and how many film pages it opened.
std::pair<std::string, int> RunCommand(Command command, const TempFolder& site, const Env& env) {
  Catalog catalog;
  int read = 0;
  if (command == Command::kIndexes) {
    read = MakeIndexes(site.root(), catalog, env, HomePageSettings(), nullptr).read_count;
  } else {
    read = MakeSearchFile(site.root(), catalog, env, nullptr).read_count;
  }
  std::string outputs = test_support::NavigationOf(site);
  if (site.Exists("search.txt")) outputs += "search.txt = " + site.Read("search.txt");
  return {outputs, read};
}

TEST(PublishedSectionTest, WritingRunsKnowNoFilmPageFromItAndKeepIt) {
  const std::unique_ptr<Collator> collator = Collator::ForLocale("ru_RU");
  test_support::FixedClock clock({CalendarDate{5, 3, 2006}});
  FileSystem& files = FileSystem::Default();
  const Env env{files, *collator, clock};
  for (const Command command : {Command::kIndexes, Command::kSearch}) {
    SCOPED_TRACE(command == Command::kIndexes ? "make-indexes" : "make-search-file");
    TempFolder site;
    TempFolder clean;
    WriteFilms(site);
    WriteFilms(clean);
    // What a publish leaves where there was no digest: its own section and nothing else.
    SiteDigest published_only;
    published_only.header =
        SiteDigestHeader(site.root(), env, files.TraitsOfVolume(FilmFolder(site.root())));
    published_only.published.taken_ns = 1'700'000'000'000'000'000;
    published_only.published.files.push_back(
        {"files/p10.html", {3, 4, 5, 6, 0, 7}, Sha256Of("not the page")});
    PlaceSiteDigestBytes(site.root(), SiteDigestBytes(published_only), files);

    const auto [outputs, read] = RunCommand(command, site, env);
    EXPECT_EQ(read, kFilms);
    EXPECT_EQ(outputs, RunCommand(command, clean, env).first);
    const std::optional<SiteDigest> after =
        ReadSiteDigest(site.root(), published_only.header, files);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->films.size(), static_cast<size_t>(kFilms));
    EXPECT_EQ(after->published, published_only.published);

    // A page edited: the next run reads it and writes the digest again, the section kept.
    site.Write("files/p11.html", test_support::PageBytes({test_support::TitleLine(u"Другой")}));
    clean.Write("files/p11.html", test_support::PageBytes({test_support::TitleLine(u"Другой")}));
    const auto [outputs_again, read_again] = RunCommand(command, site, env);
    EXPECT_EQ(read_again, 1);
    EXPECT_EQ(outputs_again, RunCommand(command, clean, env).first);
    const std::optional<SiteDigest> again =
        ReadSiteDigest(site.root(), published_only.header, files);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->published, published_only.published);
  }
}

}  // namespace
}  // namespace orvandex
