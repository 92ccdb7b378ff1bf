// Every failure point of a "Make Indexes" run, one at a time (SQLite's I/O-error loop): the N-th
// call of each kind fails, for every N that a run reaches. Each run either succeeds and leaves
// what a clean run leaves, or fails and leaves the old site, or, where its placing had begun and
// could not be undone, leaves a site that the next run makes whole. The same from a site whose
// last run left its placing unfinished.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/retrying_file_system.h"
#include "store/placing_record.h"
#include "store/site_digest.h"
#include "test_support/faulty_file_system.h"
#include "test_support/run_files.h"
#include "test_support/test_site.h"

namespace orvandex {
namespace {

using test_support::AddSmallCatalogue;
using test_support::DirectorLine;
using test_support::FaultyFileSystem;
using test_support::GenreLine;
using test_support::NavigationOf;
using test_support::OwnFilesInSite;
using test_support::TestSite;
using test_support::TitleLine;
using Fault = FaultyFileSystem::Fault;

// The catalogue of AddSmallCatalogue in its later versions: 1 is the catalogue itself.
void AddCatalogue(TestSite& site, int version) {
  AddSmallCatalogue(site);
  if (version >= 2) {
    site.AddFilm("f5.html", {TitleLine(u"НОВЫЙ"), DirectorLine(u"Новый"), GenreLine(u"Новый")});
  }
  if (version >= 3) {
    site.AddFilm("f1.html",
                 {TitleLine(u"СОЛЯРИС"), DirectorLine(u"Тарковский"), GenreLine(u"Драма")});
  }
}

// The pages that a clean run writes for a catalogue version.
std::string CleanPages(int version) {
  TestSite clean;
  AddCatalogue(clean, version);
  clean.Run();
  return NavigationOf(clean.folder());
}

enum class Start {
  kWritten,     // a site that a run wrote, with a changed catalogue
  kUnfinished,  // the same, with the placing of the run before left unfinished
};

// The catalogue version that a run on a site in the state `start` writes.
int NextVersion(Start start) { return start == Start::kWritten ? 2 : 3; }

// A site in the state `start`.
void MakeSite(TestSite& site, Start start) {
  AddCatalogue(site, 1);
  site.Run();
  AddCatalogue(site, 2);
  if (start == Start::kUnfinished) {
    // From the second page on every placing fails, putting back too: the run leaves its pages
    // and its record.
    FaultyFileSystem placing_fails;
    placing_fails.FailFrom(Fault::kPlace, 3, 1000);
    EXPECT_THROW(site.RunWith(placing_fails), Error);
    EXPECT_TRUE(PlacingPending(FileSystem::Default(), site.root()));
    AddCatalogue(site, 3);
  }
}

class FailurePointsTest : public ::testing::TestWithParam<Start> {};

TEST_P(FailurePointsTest, EveryFailureLeavesTheOldSiteOrOneThatTheNextRunMakesWhole) {
  // A failed run leaves the pages of the run before it, whose placing it finished first.
  const int version = NextVersion(GetParam());
  const std::string old_pages = CleanPages(version - 1);
  const std::string clean_pages = CleanPages(version);
  const Fault kinds[] = {Fault::kList,   Fault::kRead,   Fault::kCompare,
                         Fault::kCreate, Fault::kWrite,  Fault::kSync,
                         Fault::kPlace,  Fault::kRemove, Fault::kLock};
  for (Fault kind : kinds) {
    int calls = 0;
    {
      TestSite site;
      MakeSite(site, GetParam());
      FaultyFileSystem counting;
      site.RunWith(counting);
      calls = counting.calls(kind);
      EXPECT_EQ(NavigationOf(site.folder()), clean_pages);
    }
    for (int times : {1, 1000}) {
      for (int n = 1; n <= calls; ++n) {
        SCOPED_TRACE("the call " + std::to_string(n) + " of kind " +
                     std::to_string(static_cast<int>(kind)) + " fails " + std::to_string(times) +
                     " times");
        TestSite site;
        MakeSite(site, GetParam());
        FaultyFileSystem files;
        files.FailFrom(kind, n, times);
        bool failed = false;
        bool placed = false;  // failed once every page was in place (the record's removal)
        try {
          site.RunWith(files);
        } catch (const Error& error) {
          failed = true;
          placed = std::string(error.what()).find("every page of this run is in place") !=
                   std::string::npos;
        }
        if (!failed || placed) {
          EXPECT_EQ(NavigationOf(site.folder()), clean_pages);
        } else if (!PlacingPending(FileSystem::Default(), site.root())) {
          EXPECT_EQ(NavigationOf(site.folder()), old_pages);
        }
        site.Run();
        EXPECT_EQ(NavigationOf(site.folder()), clean_pages);
        EXPECT_EQ(OwnFilesInSite(site.folder()), 0);
      }
    }
  }
}

// Without the site's digest every run makes the same calls: with it, which pages a run compares
// depends on how close to the digest's taking they were written.
void RemoveDigest(const TestSite& site) {
  std::filesystem::remove(site.folder().path() / std::filesystem::path(Utf8(kSiteDigestName)));
}

// Another program that holds a file for a moment (a momentary failure, three times in a row) at
// any call that a run makes again: the run waits it out and leaves what a clean run leaves.
// (The bytes of a file being written are not written again: those calls are not among these.)
TEST(HeldFileTest, FilesHeldForAMomentAreWaitedOutAtEveryCall) {
  const std::string clean_pages = CleanPages(2);
  const Fault kinds[] = {Fault::kList,  Fault::kRead,   Fault::kCompare, Fault::kCreate,
                         Fault::kPlace, Fault::kRemove, Fault::kLock};
  for (Fault kind : kinds) {
    int calls = 0;
    {
      TestSite site;
      MakeSite(site, Start::kWritten);
      RemoveDigest(site);
      FaultyFileSystem counting;
      site.RunWith(counting);
      calls = counting.calls(kind);
    }
    for (int n = 1; n <= calls; ++n) {
      SCOPED_TRACE("the call " + std::to_string(n) + " of kind " +
                   std::to_string(static_cast<int>(kind)) + " is held for a moment");
      TestSite site;
      MakeSite(site, Start::kWritten);
      RemoveDigest(site);
      FaultyFileSystem held;
      held.FailFrom(kind, n, 3, Error::Cause::kMomentary);
      int pauses = 0;
      RetryingFileSystem files(held, [&](std::chrono::milliseconds) { ++pauses; });
      EXPECT_NO_THROW(site.RunWith(files));
      EXPECT_GE(pauses, 1);
      EXPECT_EQ(NavigationOf(site.folder()), clean_pages);
      EXPECT_EQ(OwnFilesInSite(site.folder()), 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FromEachState, FailurePointsTest,
                         ::testing::Values(Start::kWritten, Start::kUnfinished));

}  // namespace
}  // namespace orvandex
