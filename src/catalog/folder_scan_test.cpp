/*
 * Runs ScanFilmFolder on real temporary folders and on a made-up file system, and checks which
 * names reach the film table and what the errors say. The fixture gives each test an Env, an empty
 * table and a temporary folder of its own; a test writes pages under "files/", scans, and reads
 * the rows back through FileNames. The capacity tests put CrowdedFolder into the Env instead, so
 * that tens of thousands of pages need not be created.
 */
#include "catalog/folder_scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/codec.h"
#include "platform/error.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::TempFolder;

// Reads rows 1 to count() only; rows beyond that may still hold names of an earlier scan.
std::vector<std::string> FileNames(const FilmTable& films) {
  std::vector<std::string> names;
  for (int i = 1; i <= films.count(); ++i) names.push_back(Utf8(films.row(i).file_name));
  return names;
}

class FolderScanTest : public ::testing::Test {
 protected:
  FolderScanTest()
      : collator_(Collator::ForLocale("")),
        env_{FileSystem::Default(), *collator_, Clock::Default()} {}

  // Must stay declared before env_: members are initialized in the order of declaration, and env_
  // is built from *collator_.
  std::unique_ptr<Collator> collator_;
  Env env_;
  FilmTable films_;
  TempFolder site_;
};

TEST_F(FolderScanTest, ListsOrdinaryFilesInFolderOrderAndLeavesOutTheRest) {
  site_.Write("files/b.html", "b");
  site_.Write("files/A.html", "a");
  site_.Write("files/a_b.html", "x");
  site_.Write("files/_template.html", "t");
  site_.Write("files/notes.txt", "any extension is a film page");
  // A folder with a page-like name: it is left out for its entry kind, not for its name.
  site_.MakeFolder("files/sub.html");

  ScanFilmFolder(site_.root(), env_, films_);
  EXPECT_EQ(FileNames(films_),
            (std::vector<std::string>{"A.html", "a_b.html", "b.html", "notes.txt"}));
}

// "_", "." and ".." are compared as texts, as every comparison of the system is: a name that
// only looks different to a stricter comparison is left out as well.
TEST_F(FolderScanTest, NamesThatCompareEqualToTheLeftOutOnesAreLeftOut) {
  site_.Write("files/film.html", "f");
  // The literal is split because a hex escape takes in every hex digit that follows, and the "d"
  // of "draft" would become part of \xBF.
  site_.Write(
      "files/\xEF\xBC\xBF"
      "draft.html",
      "full-width low line");                                 // U+FF3F
  site_.Write("files/\xEF\xBC\x8E", "full-width full stop");  // U+FF0E
  site_.Write("files/\xEF\xBC\x8E\xEF\xBC\x8E", "two of them");
  // With the soft hyphen ignored, this name equals "." and is left out as a folder name.
  site_.Write("files/\xC2\xAD\xEF\xBC\x8E", "a soft hyphen, which comparison ignores, and one");
  // Equal to neither "." nor "..", so it stays although it is made of the same characters.
  site_.Write("files/\xEF\xBC\x8E\xEF\xBC\x8E\xEF\xBC\x8E", "three full stops are a name");
  site_.Write("files/a_b.html", "\"_\" not first");
  ScanFilmFolder(site_.root(), env_, films_);
  EXPECT_EQ(FileNames(films_), (std::vector<std::string>{"a_b.html", "film.html",
                                                         "\xEF\xBC\x8E\xEF\xBC\x8E\xEF\xBC\x8E"}));
}

TEST_F(FolderScanTest, RescanClearsTheFieldsOfEveryRowItStores) {
  site_.Write("files/one.html", "1");
  site_.Write("files/two.html", "2");
  ScanFilmFolder(site_.root(), env_, films_);
  ASSERT_EQ(films_.count(), 2);
  FilmRow& first = films_.row(1);
  // Every field but the file name gets a text, so that any field the next scan failed to clear
  // would show.
  first.title = u"СТАРОЕ";
  first.quality = u"0";
  first.director = u"Кто-то";
  first.genre = u"Драма";
  first.second_title = u"Old";

  // With one.html gone, two.html moves up from row 2 to row 1, the row that still holds the texts
  // set above.
  std::filesystem::remove(site_.path() / "files/one.html");
  ScanFilmFolder(site_.root(), env_, films_);
  ASSERT_EQ(FileNames(films_), std::vector<std::string>{"two.html"});
  const FilmRow& row = films_.row(1);
  EXPECT_TRUE(row.title.empty());
  EXPECT_TRUE(row.quality.empty());
  EXPECT_TRUE(row.director.empty());
  EXPECT_TRUE(row.genre.empty());
  EXPECT_TRUE(row.second_title.empty());
}

TEST_F(FolderScanTest, EmptyFolderGivesNoRows) {
  // The folder has to exist: without it the scan throws instead of giving no rows.
  site_.MakeFolder("files");
  ScanFilmFolder(site_.root(), env_, films_);
  EXPECT_EQ(films_.count(), 0);
}

TEST_F(FolderScanTest, MissingFolderIsAnErrorNamingIt) {
  try {
    ScanFilmFolder(site_.root(), env_, films_);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find(Utf8(FilmFolder(site_.root()))), std::string::npos)
        << e.what();
  }
}

// A root folder that is missing or a file, and a file in the place of the film folder: the error
// names what is wrong with which of them.
TEST_F(FolderScanTest, RootOrFilmFolderThatIsNoFolderIsAnErrorSayingWhy) {
  // FilmFolder appends the folder name straight to the root, so each root below must end with a
  // separator. The cast is needed because the type of preferred_separator differs between
  // platforms.
  const std::u16string separator(1,
                                 static_cast<char16_t>(std::filesystem::path::preferred_separator));
  site_.Write("page.html", "a page");
  // Writing this file also makes "site" a folder, so in the third case the root is in order and
  // only the film folder is a file.
  site_.Write("site/files", "a file named files");
  struct Case {
    std::u16string root;
    std::string message;
  };
  // A missing root is reported by the path of its film folder, with the final separator. A file in
  // the place of the root or of the film folder is reported by its own path, without the
  // separator.
  const Case cases[] = {
      {site_.root() + u"missing" + separator,
       Utf8(FilmFolder(site_.root() + u"missing" + separator)) + ": folder not found"},
      {site_.root() + u"page.html" + separator,
       Utf8(site_.root() + u"page.html") + ": a file, not a folder"},
      {site_.root() + u"site" + separator,
       Utf8(site_.root() + u"site" + separator + u"files") + ": a file, not a folder"},
  };
  for (const Case& c : cases) {
    try {
      ScanFilmFolder(c.root, env_, films_);
      // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the test.
      ADD_FAILURE() << "no error for " << Utf8(c.root);
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// A file system that lists more film pages than the table holds, without making them.
class CrowdedFolder : public FileSystem {
 public:
  // `pages` counts film pages only; the listing has one entry more, the "_index.html" that the
  // scan leaves out.
  explicit CrowdedFolder(int pages) : pages_(pages) {}
  // Being told that the folder exists, the scan goes straight to the listing and never asks
  // Exists.
  bool FolderExists(const std::u16string&) override { return true; }
  std::vector<Entry> ListEntries(const std::u16string&) override {
    std::vector<Entry> entries;
    entries.push_back(
        {u"_index.html", EntryKind::kOrdinaryFile});  // not a film page, so it does not count
    for (int i = 0; i < pages_; ++i) {
      // The names run "0.html", "1.html" and so on; none begins with "_", so each one counts as a
      // film page.
      entries.push_back({Utf16(std::to_string(i) + ".html"), EntryKind::kOrdinaryFile});
    }
    return entries;
  }
  // Built on ListEntries so that both listings hold the same entries in the same order; the stamps
  // are left at their defaults.
  std::vector<StampedEntry> ListStampedEntries(const std::u16string& folder) override {
    std::vector<StampedEntry> entries;
    for (Entry& entry : ListEntries(folder)) entries.push_back({std::move(entry), {}});
    return entries;
  }
  // A scan works from the listing alone, so a call that asks for a page's stamp or contents ends
  // in an error.
  FileStamp StampOf(const std::u16string&) override { throw Error("no pages"); }
  VolumeTraits TraitsOfVolume(const std::u16string&) noexcept override { return {}; }
  std::unique_ptr<ReadableFile> OpenForReading(const std::u16string&) override {
    throw Error("no pages");
  }
  // From here on the overrides only complete the interface; ScanFilmFolder calls none of them for
  // a folder that exists.
  Holding Holds(const std::u16string&, std::string_view, std::string*) override {
    return Holding::kOtherBytes;
  }
  std::unique_ptr<WritableFile> CreateNew(const std::u16string&, const std::u16string&) override {
    throw Error("read only");
  }
  bool Exists(const std::u16string&) override { return false; }
  Placed PutInPlace(const std::u16string&, const std::u16string&, const std::u16string&,
                    std::u16string*) override {
    return Placed::kNew;
  }
  void TryRemove(const std::u16string&) noexcept override {}
  void Remove(const std::u16string&) override {}
  void SyncFolder(const std::u16string&) override {}
  SiteLock::Attempt TryLock(const std::u16string&, SiteLock::Mode) override { return {}; }
  std::vector<std::u16string> ListFilesNamed(const std::u16string&, std::u16string_view,
                                             std::u16string_view) override {
    return {};
  }
  std::unique_ptr<FolderPins> PinFolders(const std::u16string&,
                                         const std::vector<std::u16string>&) override {
    return nullptr;
  }

 private:
  int pages_;
};

// The listing has 50001 entries, but "_index.html" is dropped before the names are counted, so
// 50000 remain and the table is exactly full.
TEST_F(FolderScanTest, FullTableTakesExactlyTheCapacity) {
  CrowdedFolder crowded(FilmTable::kCapacity);
  Env env{crowded, *collator_, Clock::Default()};
  ScanFilmFolder(u"/site/", env, films_);
  EXPECT_EQ(films_.count(), FilmTable::kCapacity);
}

TEST_F(FolderScanTest, MorePagesThanTheTableHoldsIsAnError) {
  CrowdedFolder crowded(FilmTable::kCapacity + 1);
  Env env{crowded, *collator_, Clock::Default()};
  try {
    ScanFilmFolder(u"/site/", env, films_);
    FAIL() << "no error";
  } catch (const Error& e) {
    // The number in the message is that of the film pages; had "_index.html" been counted, it
    // would be 50002.
    EXPECT_NE(std::string(e.what()).find("50001 film pages"), std::string::npos) << e.what();
  }
  // The count is checked before the first row is appended, so the table stays as Restart() left it
  // and holds no partial scan.
  EXPECT_EQ(films_.count(), 0);
}

}  // namespace
}  // namespace orvandex
