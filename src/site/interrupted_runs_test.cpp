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
#include "site/test_site.h"
#include "test_support/child_process.h"

namespace orvandex {
namespace {

using testing::AddSmallCatalogue;
using testing::ChildProcess;
using testing::DirectorLine;
using testing::GenreLine;
using testing::TempFolder;
using testing::TestSite;
using testing::TitleLine;

namespace fs = std::filesystem;

// The files in `folder` whose names begin with ".orvandex": temporary files and the lock file.
int OwnFilesIn(const fs::path& folder) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".orvandex")) ++count;
  }
  return count;
}

// The date and the collation of TestSite (5 March 2006, Russian) for a run in another process.
const std::vector<std::string> kSameDateAndCollation = {"SOURCE_DATE_EPOCH=1141516800",
                                                        "LC_ALL=ru_RU.UTF-8"};

// A "Make Indexes" run in another process, stopped in the middle of writing: every director page
// is written to its temporary file and the run holds the site's lock.
class StalledRun {
 public:
  explicit StalledRun(const TestSite& site)
      : stalled_(signals_.path() / "stalled"),
        go_(signals_.path() / "go"),
        child_(ORVANDEX_STALLED_RUN_PATH,
               {fs::path(site.folder().path()).string() + "/", stalled_.string(), go_.string()},
               signals_.path(), kSameDateAndCollation, signals_.path() / "out.txt",
               signals_.path() / "err.txt") {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(stalled_) && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(fs::exists(stalled_)) << "the run did not reach its stop";
  }

  void Kill() { child_.Kill(); }
  // Lets the run go on and waits for its exit status.
  int Finish() {
    std::ofstream(go_).put('\n');
    return child_.Wait();
  }
  int Wait() { return child_.Wait(); }

 private:
  TempFolder signals_;
  fs::path stalled_;
  fs::path go_;
  ChildProcess child_;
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

}  // namespace
}  // namespace orvandex
