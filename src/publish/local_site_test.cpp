/*
 * Checks ReadLocalSite on real temporary folders: which files it takes and in what order, their
 * sizes and hashes, and how it stops. Most tests go through the Read helper and the default file
 * system. Those about failures pass a FaultyFileSystem instead, which counts the reads or makes
 * one fail. Expected hashes are either the two fixed ones below or worked out again from the bytes
 * written.
 */
#include "publish/local_site.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "platform/codec.h"
#include "platform/error.h"
#include "platform/run_threads.h"
#include "store/sha256.h"
#include "test_support/faulty_file_system.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::FaultyFileSystem;
using test_support::TempFolder;

// The SHA-256 of "abc" and of no bytes, as the standard gives them.
constexpr std::string_view kHashOfAbc =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
// The hash of an empty file is a real value, not an empty string, so a file of no bytes still gets
// a full manifest entry.
constexpr std::string_view kHashOfNothing =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// Passes no known hashes, so every file of the site is opened and hashed. The default `yield` is
// an empty function, which ReadLocalSite has to accept.
LocalSite Read(const TempFolder& site, const YieldFn& yield = {}) {
  return ReadLocalSite(site.root(), FileSystem::Default(), yield);
}

std::vector<std::string> PathsOf(const LocalSite& site) {
  std::vector<std::string> paths;
  for (const LocalFile& file : site.files) paths.push_back(file.path);
  return paths;
}

// The expected order is that of bytes, not of any language: "." (0x2E) sorts before letters, which
// puts .htaccess first and index.html before indexes/, and the Cyrillic name, whose first byte is
// 0xD1, follows the ASCII ones.
TEST(LocalSiteTest, EveryFileButTheProgramsOwnInPathOrder) {
  TempFolder site;
  site.Write("files/b.html", "abc");
  site.Write("files/a.html", "");
  site.Write("files/фильм.html", "abc");
  site.Write("index.html", "abc");
  site.Write("indexes/0_1.html", "abc");
  site.Write(".htaccess", "abc");
  site.Write("pictures/deep/er/p.png", "abc");
  site.Write("a b/c.css", "abc");
  // The program's own files, at any depth, and a folder whose name is one of them.
  site.Write(".orvandex.lock", "x");
  site.Write(".orvandex-published", "x");
  site.Write("files/.orvandex-1-2-3.tmp", "x");
  site.Write(".orvandex-old/files/c.html", "x");
  site.MakeFolder("empty");

  const LocalSite local = Read(site);
  // In the byte order of the UTF-8 paths.
  EXPECT_EQ(PathsOf(local),
            (std::vector<std::string>{".htaccess", "a b/c.css", "files/a.html", "files/b.html",
                                      "files/фильм.html", "index.html", "indexes/0_1.html",
                                      "pictures/deep/er/p.png"}));
  // Neither the program's own files nor the empty folder is reported: `left_out` would otherwise
  // name the lock and temporary files to the author at every publish.
  EXPECT_TRUE(local.left_out.empty());
  for (const LocalFile& file : local.files) {
    SCOPED_TRACE(file.path);
    const bool empty = file.path == "files/a.html";
    EXPECT_EQ(file.size, empty ? 0u : 3u);
    EXPECT_EQ(file.sha256, empty ? kHashOfNothing : kHashOfAbc);
    // Compared as paths, not strings, since `full_path` is UTF-16 in the platform's form and its
    // separators may differ from the "/" used here.
    EXPECT_EQ(std::filesystem::path(file.full_path),
              std::filesystem::path(site.root() + Utf16(file.path)));
  }

  const Manifest manifest = ManifestOf(local);
  ASSERT_EQ(manifest.size(), local.files.size());
  EXPECT_EQ(manifest.at("files/b.html").sha256, kHashOfAbc);
  EXPECT_EQ(manifest.at("files/b.html").size, 3u);
  EXPECT_EQ(manifest.at("files/a.html").sha256, kHashOfNothing);
}

// Each case leaves "files" missing or without a page to send, while index.html exists in all of
// them, so the error has to come from the state of that folder and not from an empty site.
TEST(LocalSiteTest, ASiteWithoutFilmPagesStopsBeforeAnythingIsHashed) {
  struct Case {
    std::string_view name;
    std::vector<std::string_view> files;  // written; a name ending in "/" is an empty folder
    std::string_view what;
  };
  const Case kCases[] = {
      {"no film folder", {"index.html", "indexes/0_1.html"}, ": the folder is missing"},
      {"an empty film folder", {"files/", "index.html"}, ": no film pages to publish"},
      {"only folders in it", {"files/sub/", "index.html"}, ": no film pages to publish"},
      {"only the program's own files in it",
       {"files/.orvandex-1-2-3.tmp", "index.html"},
       ": no film pages to publish"},
  };
  for (const Case& row : kCases) {
    SCOPED_TRACE(row.name);
    TempFolder site;
    for (std::string_view file : row.files) {
      if (file.ends_with('/')) {
        site.MakeFolder(file.substr(0, file.size() - 1));
      } else {
        site.Write(file, "abc");
      }
    }
    // Set up with no fault, so it only counts calls here.
    FaultyFileSystem files;
    try {
      ReadLocalSite(site.root(), files, {});
      ADD_FAILURE() << "read";
    } catch (const Error& error) {
      // The root ends in a separator, so appending "files" gives the folder's full path, with
      // which the message has to begin.
      EXPECT_EQ(error.what(), Utf8(site.root()) + "files" + std::string(row.what));
    }
    // No read at all shows that the check rests on the listing alone, before any hashing starts.
    EXPECT_EQ(files.calls(FaultyFileSystem::Fault::kRead), 0);
  }
}

TEST(LocalSiteTest, AFileThatCannotBeReadStopsTheRead) {
  TempFolder site;
  for (int k = 0; k < 40; ++k) site.Write("files/" + std::to_string(k) + ".html", "abc");
  // Of the names 0.html to 39.html only one ends in "27.html", so a single failure among forty
  // files has to end the whole read.
  FaultyFileSystem files(FaultyFileSystem::Fault::kRead, u"27.html");
  EXPECT_THROW(ReadLocalSite(site.root(), files, {}), Error);
  EXPECT_TRUE(files.fired());
}

TEST(LocalSiteTest, ManyFilesHashedOverTheCoresEachGetTheirOwnHash) {
  TempFolder site;
  const int kCount = 300;
  for (int k = 0; k < kCount; ++k) {
    // File k holds k bytes, so all sizes from 0 to 299 and all hashes differ, and a result stored
    // with the wrong file shows.
    site.Write("files/" + std::to_string(k) + ".html", std::string(k, 'a'));
  }
  RunThreads threads;
  const LocalSite local = Read(site);
  ASSERT_EQ(local.files.size(), static_cast<size_t>(kCount));
  for (const LocalFile& file : local.files) {
    // Read back by path, not by index: in path order 10.html comes before 2.html, so an index says
    // nothing about the length.
    const std::string bytes = site.Read(file.path);
    EXPECT_EQ(file.size, bytes.size()) << file.path;
    EXPECT_EQ(file.sha256, HexOf(Sha256Of(bytes))) << file.path;
  }
}

TEST(LocalSiteTest, YieldsInsideALargeFileAndStopsWhenAsked) {
  TempFolder site;
  // Three full stretches and 5 bytes more: the yields inside the file come to 3, as the short tail
  // adds none.
  const std::string large(3 * kBytesBetweenYields + 5, 'a');
  site.Write("files/large.html", large);
  // Atomic because files are hashed over the cores, so the callback may run on another thread than
  // the test's.
  std::atomic<int> inside{0};
  const LocalSite local = Read(site, [&](const YieldPoint& point) {
    if (point.stage == YieldPoint::Stage::kInsidePage) ++inside;
    return true;
  });
  EXPECT_EQ(inside.load(), 3);
  ASSERT_EQ(local.files.size(), 1u);
  EXPECT_EQ(local.files[0].sha256, HexOf(Sha256Of(large)));

  // A callback that returns false ends the read with RunCancelled, so no partial site is returned.
  EXPECT_THROW(Read(site, [](const YieldPoint&) { return false; }), RunCancelled);
}

}  // namespace
}  // namespace orvandex
