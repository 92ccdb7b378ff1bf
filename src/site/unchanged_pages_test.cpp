// A run leaves alone every page whose bytes it would write again: an unchanged catalogue gives an
// unchanged site, and a changed film page replaces only the pages whose bytes change.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "platform/codec.h"
#include "search/make_search_file.h"
#include "store/site_digest.h"
#include "test_support/test_site.h"

namespace orvandex {
namespace {

using test_support::AddSmallCatalogue;
using test_support::DirectorLine;
using test_support::GenreLine;
using test_support::QualityLine;
using test_support::TestSite;
using test_support::TitleLine;

namespace fs = std::filesystem;

struct FileState {
  std::string bytes;
  fs::file_time_type time;
};

// Every file of the site but the film pages and the digest, with its bytes and its modification
// time.
std::map<std::string, FileState> WrittenFiles(const TestSite& site) {
  std::map<std::string, FileState> files;
  for (const auto& entry : fs::recursive_directory_iterator(site.folder().path())) {
    if (!entry.is_regular_file()) continue;
    const std::string name = fs::relative(entry.path(), site.folder().path()).generic_string();
    // The site's digest is no page: a run writes it anew whenever it had to look at a page.
    if (name.starts_with("files/") || name == Utf8(kSiteDigestName)) continue;
    files[name] = {site.folder().Read(name), entry.last_write_time()};
  }
  return files;
}

// Dates every written file back to a time no run can give it, so that any file a run replaces
// shows a new time.
void BackdateWrittenFiles(const TestSite& site) {
  const fs::file_time_type long_ago =
      fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  for (const auto& [name, state] : WrittenFiles(site)) {
    fs::last_write_time(site.folder().path() / name, long_ago);
  }
}

TEST(UnchangedPagesTest, UnchangedCatalogueLeavesEveryFileAsItWas) {
  TestSite site;
  AddSmallCatalogue(site);
  const IndexSummary first = site.Run();
  EXPECT_EQ(first.pages.new_files, first.page_count);
  Catalog catalog;
  MakeSearchFile(site.root(), catalog, Env::Default(), nullptr);
  BackdateWrittenFiles(site);
  const auto before = WrittenFiles(site);

  const IndexSummary again = site.Run();
  EXPECT_EQ(again.pages.new_files, 0);
  EXPECT_EQ(again.pages.replaced, 0);
  EXPECT_EQ(again.pages.unchanged, again.page_count);
  EXPECT_TRUE(MakeSearchFile(site.root(), catalog, Env::Default(), nullptr).up_to_date);
  const auto after = WrittenFiles(site);
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [name, state] : before) {
    EXPECT_EQ(after.at(name).bytes, state.bytes) << name;
    EXPECT_EQ(after.at(name).time, state.time) << name << " was replaced";
  }
}

TEST(UnchangedPagesTest, ChangedFilmReplacesOnlyThePagesWhoseBytesChange) {
  // A film gains a director, then loses it again.
  const std::u16string without_director[] = {TitleLine(u"ВОКЗАЛ ДЛЯ ДВОИХ"), QualityLine(u"D"),
                                             GenreLine(u"Мелодрама")};
  const std::u16string with_director[] = {TitleLine(u"ВОКЗАЛ ДЛЯ ДВОИХ"), QualityLine(u"D"),
                                          DirectorLine(u"Эльдар Рязанов"), GenreLine(u"Мелодрама")};
  TestSite site;
  AddSmallCatalogue(site);
  site.AddFilm("f5.html", {without_director[0], without_director[1], without_director[2]});
  site.Run();
  for (bool gains : {true, false}) {
    SCOPED_TRACE(gains ? "the film gains a director" : "the film loses its director");
    if (gains) {
      site.AddFilm("f5.html",
                   {with_director[0], with_director[1], with_director[2], with_director[3]});
    } else {
      site.AddFilm("f5.html", {without_director[0], without_director[1], without_director[2]});
    }
    BackdateWrittenFiles(site);
    const auto before = WrittenFiles(site);
    const IndexSummary summary = site.Run();
    const auto after = WrittenFiles(site);

    int changed = 0;
    int kept = 0;
    for (const auto& [name, state] : after) {
      const auto old = before.find(name);
      if (old == before.end()) {
        ++changed;  // a new director page
        continue;
      }
      if (state.bytes == old->second.bytes) {
        EXPECT_EQ(state.time, old->second.time) << name << " was replaced with the same bytes";
        ++kept;
      } else {
        EXPECT_NE(state.time, old->second.time) << name;
        ++changed;
      }
    }
    // The director summary and the home page at least change (and, when the film gains a
    // director, that director's page); the letter pages, the genre pages and the lists of
    // sought and untranslated films do not. The page of a director no longer listed stays as it
    // was, as every page of an earlier run that the new run does not reach.
    EXPECT_GE(changed, gains ? 3 : 2);
    EXPECT_GE(kept, 30);
    EXPECT_EQ(summary.pages.new_files + summary.pages.replaced, changed);
    EXPECT_EQ(summary.pages.unchanged, summary.page_count - changed);
    EXPECT_NE(after.at("indexes/directors.html").bytes, before.at("indexes/directors.html").bytes);
    EXPECT_EQ(after.at("indexes/0_27_ye.html").time, before.at("indexes/0_27_ye.html").time);
  }
}

}  // namespace
}  // namespace orvandex
