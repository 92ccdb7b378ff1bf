// A request to stop (Ctrl-C, SIGTERM) sent to a run in another process: before its placing the
// run stops and keeps nothing; during its placing it finishes the placing first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support/run_files.h"
#include "test_support/stalled_run.h"
#include "test_support/test_site.h"

namespace orvandex {
namespace {

using test_support::AddSmallCatalogue;
using test_support::DirectorLine;
using test_support::GenreLine;
using test_support::OwnFilesInSite;
using test_support::StalledRun;
using test_support::TestSite;
using test_support::TitleLine;

TEST(InterruptedRunPosixTest, RequestToStopEndsTheRunBeforeItsPlacingOrAfterIt) {
  struct Case {
    const char* stop;
    bool terminate;  // SIGTERM, else SIGINT
    int status;
    bool placed;  // the site holds the new pages
  };
  const Case cases[] = {
      {"at-last-genre-page", false, 130, false},
      {"at-last-genre-page", true, 143, false},
      {"before-place:3", false, 130, true},
      {"after-placing", true, 143, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stop) + (c.terminate ? ", SIGTERM" : ", SIGINT"));
    TestSite site;
    AddSmallCatalogue(site);
    site.Run();
    site.AddFilm("f5.html", {TitleLine(u"НОВЫЙ"), DirectorLine(u"Новый"), GenreLine(u"Новый")});
    const std::string before = site.folder().Snapshot();
    TestSite clean;
    AddSmallCatalogue(clean);
    clean.AddFilm("f5.html", {TitleLine(u"НОВЫЙ"), DirectorLine(u"Новый"), GenreLine(u"Новый")});
    clean.Run();

    StalledRun run(ORVANDEX_STALLED_RUN_PATH, site.folder().path(), c.stop);
    run.Interrupt(c.terminate);
    EXPECT_EQ(run.Finish(), c.status) << run.ErrorOutput();
    // Nothing of the run is left: no temporary file, no lock, no record.
    EXPECT_EQ(OwnFilesInSite(site.folder()), 0);
    EXPECT_EQ(site.folder().Snapshot(), c.placed ? clean.folder().Snapshot() : before);
  }
}

}  // namespace
}  // namespace orvandex
