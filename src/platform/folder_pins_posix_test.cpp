// While its folders are pinned, a run's calls work in the folders it opened, whatever comes to
// stand under their names: an index folder or a root folder replaced by a link to a folder
// elsewhere (another account's, a synced one) is never written through.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/codec.h"
#include "platform/entry_in_the_way.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

// The lines of a snapshot of `temp` for the files under "decoy/".
std::string DecoyIn(const TempFolder& temp) {
  std::string decoy;
  const std::string snapshot = temp.Snapshot();
  for (size_t begin = 0, end; begin < snapshot.size(); begin = end + 1) {
    end = snapshot.find('\n', begin);
    if (end == std::string::npos) end = snapshot.size();
    if (snapshot.compare(begin, 6, "decoy/") == 0) decoy += snapshot.substr(begin, end - begin + 1);
  }
  return decoy;
}

// Every kind of call that a run makes on a page of the folder `in` ("site/" or
// "site/indexes/"), once the folder has been moved away and a link to "decoy/" put in its place.
TEST(FolderPinsPosixTest, CallsWorkInThePinnedFolderAfterItIsReplacedByALink) {
  const struct {
    const char* swapped;  // the folder that is replaced, under the temporary folder
    const char* in;       // the folder of the page, under "site/"
  } cases[] = {
      {"site/indexes", "indexes/"},
      {"site", ""},
      {"site", "indexes/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.swapped) + " replaced, a page in site/" + c.in);
    TempFolder temp;
    temp.Write("site/" + std::string(c.in) + "ask.html", "old page");
    temp.Write("site/" + std::string(c.in) + "gone.html", "a page to remove");
    temp.MakeFolder("site/files");
    temp.MakeFolder("site/indexes");
    for (const char* name : {"ask.html", "gone.html", "indexes/ask.html", "indexes/gone.html"}) {
      temp.Write("decoy/" + std::string(name), "the canary");
    }
    FileSystem& files = FileSystem::Default();
    const std::u16string root = temp.root() + u"site/";
    const std::unique_ptr<FolderPins> pins = files.PinFolders(root, {u"files/", u"indexes/"});

    const fs::path swapped = temp.path() / c.swapped;
    const std::string decoy = std::string(c.swapped) == "site" ? "decoy" : "decoy/indexes";
    fs::rename(swapped, temp.path() / (std::string(c.swapped) + ".real"));
    fs::create_directory_symlink(temp.path() / decoy, swapped);
    const std::string decoy_before = DecoyIn(temp);

    const std::u16string folder = root + Utf16(c.in);
    std::unique_ptr<WritableFile> file =
        files.CreateNew(folder + u".new.tmp", folder + u"ask.html");
    ASSERT_NE(file, nullptr);
    file->Append("new page");
    file->Close();
    EXPECT_EQ(files.Holds(folder + u"ask.html", "old page", nullptr),
              FileSystem::Holding::kExactly);
    std::u16string aside;
    EXPECT_EQ(
        files.PutInPlace(folder + u".new.tmp", folder + u"ask.html", folder + u".b.tmp", &aside),
        FileSystem::Placed::kKeptAside);
    files.Remove(aside);
    files.Remove(folder + u"gone.html");
    files.SyncFolder(folder);
    EXPECT_EQ(files.ListFilesNamed(folder, u"", u".html"),
              std::vector<std::u16string>{u"ask.html"});

    EXPECT_EQ(DecoyIn(temp), decoy_before);
    const std::string real =
        std::string(c.swapped) == "site" ? "site.real/" + std::string(c.in) : "site/indexes.real/";
    EXPECT_EQ(temp.Read(real + "ask.html"), "new page");
    EXPECT_FALSE(temp.Exists(real + "gone.html"));
    EXPECT_FALSE(temp.Exists(real + ".new.tmp"));
  }
}

// A folder made where the page goes after the last look is never put aside for the page: the
// names are exchanged back, and the folder stays with its files.
TEST(FolderPinsPosixTest, FolderExchangedInIsPutBack) {
  TempFolder temp;
  temp.Write("site/indexes/.new.tmp", "new page");
  temp.Write("site/indexes/ask.html/film.html", "a file of the folder");
  const std::u16string folder = temp.root() + u"site/indexes/";
  FileSystem& files = FileSystem::Default();
  const std::unique_ptr<FolderPins> pins = files.PinFolders(temp.root() + u"site/", {u"indexes/"});
  std::u16string aside;
  try {
    files.PutInPlace(folder + u".new.tmp", folder + u"ask.html", folder + u".b.tmp", &aside);
    ADD_FAILURE() << "a folder was put aside";
  } catch (const EntryInTheWay& e) {
    EXPECT_EQ(e.path(), folder + u"ask.html");
    EXPECT_EQ(e.found(), FileKind::kFolder);
  }
  EXPECT_EQ(temp.Read("site/indexes/.new.tmp"), "new page");
  EXPECT_EQ(temp.Read("site/indexes/ask.html/film.html"), "a file of the folder");
}

// A sub-folder missing when the folders are pinned stays missing for the run, even when a link
// takes its name later.
TEST(FolderPinsPosixTest, SubFolderMissingWhenPinnedHoldsNothingLater) {
  TempFolder temp;
  temp.MakeFolder("site");
  temp.Write("decoy/ask.html", "the canary");
  FileSystem& files = FileSystem::Default();
  const std::u16string root = temp.root() + u"site/";
  const std::unique_ptr<FolderPins> pins = files.PinFolders(root, {u"indexes/"});
  fs::create_directory_symlink(temp.path() / "decoy", temp.path() / "site/indexes");
  const std::string before = temp.Snapshot();
  EXPECT_FALSE(files.FolderExists(root + u"indexes/"));
  EXPECT_FALSE(files.Exists(root + u"indexes/ask.html"));
  EXPECT_THROW(files.CreateNew(root + u"indexes/.new.tmp", root + u"indexes/ask.html"), Error);
  EXPECT_TRUE(files.ListFilesNamed(root + u"indexes/", u"", u".html").empty());
  EXPECT_EQ(temp.Snapshot(), before);
}

}  // namespace
}  // namespace orvandex
