// A folder that another program makes where a page goes, after the run looked there and before
// the page is put in place, is never put aside for the page: a folder put aside would be hidden
// under a temporary name with all its files, and the run would end as if all were well.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/codec.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "store/leftover_temp_files.h"
#include "store/staged_output.h"
#include "test_support/held_file_system.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::HeldFileSystem;
using test_support::TempFolder;
using Fault = HeldFileSystem::Fault;

TEST(FolderInPagePlaceTest, FolderMadeWhileThePageIsPlacedStaysAndTheRunSaysSo) {
  const struct {
    const char* what;
    bool old_page;  // the page was there before, and the other program removed it
  } cases[] = {
      {"a page that was there", true},
      {"a new page", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder site;
    site.Write("indexes/a.html", "old a");
    if (c.old_page) site.Write("indexes/b.html", "old b");
    const std::u16string index = site.root() + SystemRelativeName(u"indexes\\");
    const std::u16string target = index + u"b.html";
    HeldFileSystem files;
    files.HoldAt(Fault::kPlace, u"b.html");
    std::string message;
    std::thread run([&] {
      try {
        StagedOutput output(files, site.root());
        output.Create(index + u"a.html").WriteLine(u"new a");
        output.Create(target).WriteLine(u"new b");
        output.Commit();
      } catch (const Error& e) {
        message = e.what();
      }
    });
    const bool held = files.WaitUntilHeld(std::chrono::seconds(30));
    EXPECT_TRUE(held);
    if (c.old_page) std::filesystem::remove(site.path() / "indexes" / "b.html");
    site.Write("indexes/b.html/film.html", "a file of the folder");
    files.Release();
    run.join();

    EXPECT_EQ(
        message,
        Utf8(target) + ": a folder stands where the page goes; Orvandex puts no page in its place");
    // The page placed before it is put back, the folder stays with its file where it was made,
    // and nothing of the run stays; the next run's clean-up leaves the folder too.
    const std::string expected =
        "indexes/\n"
        "indexes/a.html = old a\n"
        "indexes/b.html/\n"
        "indexes/b.html/film.html = a file of the folder\n";
    EXPECT_EQ(site.Snapshot(), expected);
    RemoveLeftoverTempFiles(files, {site.root(), index});
    EXPECT_EQ(site.Snapshot(), expected);
  }
}

}  // namespace
}  // namespace orvandex
