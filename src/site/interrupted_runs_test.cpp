// Runs that end in the middle of writing, and runs that meet on one site: a run killed as a power
// cut would end it leaves the site's pages as they were, and the next run leaves exactly what a
// clean run leaves; a second run on a site in use stops at once and disturbs nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/error.h"
#include "search/make_search_file.h"
#include "site/make_indexes.h"
#include "test_support/child_process.h"
#include "test_support/faulty_file_system.h"
#include "test_support/run_files.h"
#include "test_support/stalled_run.h"
#include "test_support/test_site.h"

namespace orvandex {
namespace {

using test_support::AddSmallCatalogue;
using test_support::ChildProcess;
using test_support::DirectorLine;
using test_support::FaultyFileSystem;
using test_support::GenreLine;
using test_support::NavigationOf;
using test_support::OwnFilesIn;
using test_support::TempFolder;
using test_support::TestSite;
using test_support::TitleLine;

// A "Make Indexes" run in another process, stopped at `stop`.
class StalledRun : public test_support::StalledRun {
 public:
  explicit StalledRun(const TestSite& site, const std::string& stop = "at-last-genre-page")
      : test_support::StalledRun(ORVANDEX_STALLED_RUN_PATH, site.folder().path(), stop) {}
};

// The catalogue of AddSmallCatalogue with one film more, so that a run has pages to replace.
void ChangeCatalogue(TestSite& site) {
  site.AddFilm("f5.html", {TitleLine(u"НОВЫЙ"), DirectorLine(u"Новый"), GenreLine(u"Новый")});
}

TEST(InterruptedRunTest, KilledRunKeepsTheOldPagesAndTheNextRunLeavesWhatACleanRunLeaves) {
  TestSite site;
  AddSmallCatalogue(site);
  site.Run();
  ChangeCatalogue(site);
  const std::string before = site.folder().Snapshot();

  StalledRun run(site);
  EXPECT_GT(OwnFilesIn(site.folder().path() / "indexes"), 0) << "nothing was being written";
  run.Kill();
  EXPECT_EQ(run.Wait(), -1);
  // The pages are as they were; the killed run's temporary files and lock file are left over.
  EXPECT_GT(OwnFilesIn(site.folder().path() / "indexes"), 0);
  EXPECT_EQ(OwnFilesIn(site.folder().path()), 1);
  std::string pages_after_kill = site.folder().Snapshot();
  EXPECT_NE(pages_after_kill, before);

  // The next run takes the lock the dead run held and leaves exactly what a clean run leaves.
  site.Run();
  TestSite clean;
  AddSmallCatalogue(clean);
  ChangeCatalogue(clean);
  clean.Run();
  EXPECT_EQ(site.folder().Snapshot(), clean.folder().Snapshot());
  EXPECT_EQ(OwnFilesIn(site.folder().path()), 0);
  EXPECT_EQ(OwnFilesIn(site.folder().path() / "indexes"), 0);
}

TEST(InterruptedRunTest, SecondRunOnALockedSiteStopsAtOnceAndTheFirstCompletes) {
  TestSite site;
  AddSmallCatalogue(site);
  site.Run();
  ChangeCatalogue(site);
  TestSite other;
  AddSmallCatalogue(other);

  StalledRun first(site);
  const std::string during = site.folder().Snapshot();
  const std::string in_use = Utf8(site.root()) + ": another run of Orvandex is using this site";
  for (int command = 0; command < 2; ++command) {
    SCOPED_TRACE(command == 0 ? "make-indexes" : "make-search-file");
    try {
      if (command == 0) {
        site.Run();
      } else {
        Catalog catalog;
        MakeSearchFile(site.root(), catalog, Env::Default(), nullptr);
      }
      ADD_FAILURE() << "the second run did not stop";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind(in_use, 0), 0u) << e.what();
    }
    EXPECT_EQ(site.folder().Snapshot(), during);
  }
  // Another site is not held up.
  EXPECT_EQ(other.Run().film_count, 4);

  EXPECT_EQ(first.Finish(), 0);
  TestSite clean;
  AddSmallCatalogue(clean);
  ChangeCatalogue(clean);
  clean.Run();
  EXPECT_EQ(site.folder().Snapshot(), clean.folder().Snapshot());
}

// A run killed at a rename of its placing, as "kill -9" or a crash would end it: the next run,
// of either command, first finishes that placing, so every page of the navigation is from the
// killed run. A kill before the placing record is in place leaves the old pages.
TEST(InterruptedRunTest, RunKilledWhilePlacingIsFinishedByTheNextRunOfEitherCommand) {
  std::string old_pages;
  std::string new_pages;
  int renames = 0;  // the placing record's, then one for each page that changes
  {
    TestSite site;
    AddSmallCatalogue(site);
    site.Run();
    old_pages = NavigationOf(site.folder());
    ChangeCatalogue(site);
    FaultyFileSystem counting;
    site.RunWith(counting);
    // The last rename is the site's digest's, after the placing.
    renames = counting.calls(FaultyFileSystem::Fault::kPlace) - 1;
    new_pages = NavigationOf(site.folder());
  }
  ASSERT_GT(renames, 3);
  struct Case {
    std::string stop;
    bool finished;  // the next run finds a placing to finish
  };
  const Case cases[] = {
      {"before-place:1", false},  // the record's own
      {"before-place:2", true},   // the first page
      {"before-place:" + std::to_string(renames / 2 + 1), true},
      {"before-place:" + std::to_string(renames), true},  // the last page
      {"after-placing", true},
  };
  for (const Case& c : cases) {
    for (bool search_file_next : {false, true}) {
      SCOPED_TRACE(c.stop + (search_file_next ? ", then make-search-file" : ", then make-indexes"));
      TestSite site;
      AddSmallCatalogue(site);
      site.Run();
      ChangeCatalogue(site);
      StalledRun run(site, c.stop);
      run.Kill();
      EXPECT_EQ(run.Wait(), -1);
      if (search_file_next) {
        Catalog catalog;
        const SearchFileSummary summary =
            MakeSearchFile(site.root(), catalog, Env::Default(), nullptr);
        EXPECT_EQ(summary.finished_pages > 0, c.finished && c.stop != "after-placing");
        EXPECT_EQ(NavigationOf(site.folder()), c.finished ? new_pages : old_pages);
      } else {
        site.Run();
        EXPECT_EQ(NavigationOf(site.folder()), new_pages);
      }
      EXPECT_EQ(OwnFilesIn(site.folder().path()), 0);
      // The search file's run removes leftovers from the root folder only, which it writes; the
      // staged pages of a placing that it finishes are its own to remove.
      if (!search_file_next || c.finished) {
        EXPECT_EQ(OwnFilesIn(site.folder().path() / "indexes"), 0);
      }
    }
  }
}

}  // namespace
}  // namespace orvandex
