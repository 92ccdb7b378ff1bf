// The scan on POSIX: a name beginning with "." is a hidden file, links to files count as the
// files they lead to, and links to folders or to nothing are left out.
#include <gtest/gtest.h>

#include <filesystem>

#include "catalog/folder_scan.h"
#include "platform/codec.h"
#include "platform/error.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::TempFolder;

TEST(FolderScanPosixTest, LeavesOutHiddenFilesAndLinksThatLeadToNoFile) {
  TempFolder site;
  site.Write("files/b.html", "b");
  site.Write("files/.hidden.html", "h");
  site.MakeFolder("elsewhere");
  std::filesystem::create_directory_symlink(site.path() / "elsewhere",
                                            site.path() / "files/linked_folder");
  std::filesystem::create_symlink(site.path() / "files/b.html", site.path() / "files/c_link.html");
  std::filesystem::create_symlink(site.path() / "missing.html", site.path() / "files/broken.html");

  FilmTable films;
  ScanFilmFolder(site.root(), Env::Default(), films);
  ASSERT_EQ(films.count(), 2);
  EXPECT_EQ(films.row(1).file_name, u"b.html");
  EXPECT_EQ(films.row(2).file_name, u"c_link.html");
}

// A root whose name is longer than the system allows is no missing folder: the message says so.
TEST(FolderScanPosixTest, RootWithANameTooLongIsNamedAsSuch) {
  TempFolder temp;
  const std::u16string root = temp.root() + std::u16string(300, u'x') + u"/";
  try {
    RequireFolder(root, FileSystem::Default());
    ADD_FAILURE() << "a root with a name of 300 characters was taken";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              Utf8(root.substr(0, root.size() - 1)) + ": File name too long");
  }
}

}  // namespace
}  // namespace orvandex
