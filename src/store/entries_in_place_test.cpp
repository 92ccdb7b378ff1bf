// What stands where a run's own files go and is no ordinary file: a folder where a page goes, a
// folder or a link where the site's lock file goes. Each ends the call at once with a message
// naming the entry and what it is, on every platform alike, and leaves the site as it was:
// nothing is staged, renamed or followed. And a name that the system cannot tell about is an
// error, not a missing file.
#include <gtest/gtest.h>

#include <string>

#include "platform/codec.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/site_lock.h"
#include "store/leftover_temp_files.h"
#include "store/staged_output.h"
#include "store/temp_file_name.h"
#include "test_support/symbolic_link.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::MakeSymbolicLink;
using test_support::TempFolder;

constexpr std::string_view kFolderWherePage =
    "a folder stands where the page goes; Orvandex puts no page in its place";
constexpr std::string_view kFolderWhereLock =
    "a folder stands where the site's lock file goes; remove it to use the site";
constexpr std::string_view kLinkWhereLock =
    "a symbolic link stands where the site's lock file goes; remove it to use the site";

// Puts the entry in the way at `path` in the site; false where this system cannot make it.
using MakeFn = bool (*)(const TempFolder& site, const std::u16string& path);
// The call that meets the entry at `path`.
using CallFn = void (*)(FileSystem& files, const TempFolder& site, const std::u16string& path);

struct InTheWay {
  const char* name;
  const char16_t* entry;  // relative to the site's root folder, in the system's form
  MakeFn make;
  CallFn call;
  std::string_view reason;  // what the message says after "<path>: "; empty: the system's own
};

bool FolderWithAPage(const TempFolder& site, const std::u16string& path) {
  site.Write(Utf8(path.substr(site.root().size())) + "/old.html", "old page");
  return true;
}

bool FileLink(const TempFolder& site, const std::u16string& path) {
  site.Write("elsewhere.txt", "outside the site");
  return MakeSymbolicLink(site.root() + u"elsewhere.txt", path);
}

bool Nothing(const TempFolder&, const std::u16string&) { return true; }

void WritePage(FileSystem& files, const TempFolder& site, const std::u16string& path) {
  StagedOutput output(files, site.root());
  output.Create(site.root() + SystemRelativeName(u"indexes\\genere.html")).WriteLine(u"Жанры");
  output.Create(path).WriteLine(u"Ищем");
  output.Commit();
}

void TakeLock(FileSystem& files, const TempFolder&, const std::u16string& path) {
  files.TryLock(path, SiteLock::Mode::kCreate);
}

void TakeLockToRead(FileSystem& files, const TempFolder&, const std::u16string& path) {
  files.TryLock(path, SiteLock::Mode::kLook);
}

void AskExists(FileSystem& files, const TempFolder&, const std::u16string& path) {
  files.Exists(path);
}

// A name that no file system of either platform takes: longer than a name may be, and with a
// character that a Windows name cannot hold (Wine, which looks up a long name as any other,
// refuses that).
const std::u16string kNameNoSystemTakes =
    std::u16string(150, u'x') + u"<" + std::u16string(150, u'x');

const InTheWay kInTheWay[] = {
    {"FolderWhereAPageGoes", u"indexes\\ask.html", FolderWithAPage, WritePage, kFolderWherePage},
    {"FolderWhereTheLockFileGoes", u".orvandex.lock", FolderWithAPage, TakeLock, kFolderWhereLock},
    {"FolderWhereTheLockFileGoesForARunThatOnlyReads", u".orvandex.lock", FolderWithAPage,
     TakeLockToRead, kFolderWhereLock},
    {"LinkWhereTheLockFileGoes", u".orvandex.lock", FileLink, TakeLock, kLinkWhereLock},
    {"LinkWhereTheLockFileGoesForARunThatOnlyReads", u".orvandex.lock", FileLink, TakeLockToRead,
     kLinkWhereLock},
    {"NameThatNoFileSystemTakes", kNameNoSystemTakes.c_str(), Nothing, AskExists, {}},
};

class InTheWayTest : public ::testing::TestWithParam<InTheWay> {};

TEST_P(InTheWayTest, EndsTheCallAtOnceNamingTheEntryAndLeavesTheSiteAsItWas) {
  const InTheWay& row = GetParam();
  TempFolder site;
  site.MakeFolder("indexes");
  site.Write("indexes/genere.html", "old genres");
  const std::u16string path = site.root() + SystemRelativeName(row.entry);
  if (!row.make(site, path)) {
    GTEST_SKIP() << "this system makes no symbolic link for this user (Wine makes none)";
  }
  const std::string before = site.Snapshot();
  try {
    row.call(FileSystem::Default(), site, path);
    ADD_FAILURE() << "the call went on";
  } catch (const Error& error) {
    const std::string prefix = Utf8(path) + ": ";
    if (row.reason.empty()) {
      EXPECT_TRUE(std::string_view(error.what()).starts_with(prefix)) << error.what();
    } else {
      EXPECT_EQ(error.what(), prefix + std::string(row.reason));
    }
    EXPECT_FALSE(error.momentary()) << error.what();
  }
  EXPECT_EQ(site.Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(EntriesInPlace, InTheWayTest, ::testing::ValuesIn(kInTheWay),
                         [](const ::testing::TestParamInfo<InTheWay>& info) {
                           return std::string(info.param.name);
                         });

// A folder that has a temporary file's name (as a page's place once got under the old
// placing) is no leftover: the clean-up removes the files of that form beside it and leaves the
// folder with everything in it.
TEST(EntriesInPlaceTest, FolderOfATemporaryFilesNameSurvivesTheCleanUp) {
  TempFolder site;
  const std::string folder = "indexes/" + Utf8(NewTempFileName(41));
  const std::string leftover = "indexes/" + Utf8(NewTempFileName(41));
  site.Write(folder + "/ask.html", "a page in the folder");
  site.Write(leftover, "half a page");
  FileSystem& files = FileSystem::Default();
  const std::vector<std::u16string> folders = {site.root(),
                                               site.root() + SystemRelativeName(u"indexes\\")};
  EXPECT_EQ(CountLeftoverTempFiles(files, folders), 1u);
  RemoveLeftoverTempFiles(files, folders);
  EXPECT_FALSE(site.Exists(leftover));
  EXPECT_EQ(site.Read(folder + "/ask.html"), "a page in the folder");
}

}  // namespace
}  // namespace orvandex
