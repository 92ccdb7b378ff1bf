// The listing of a tree on POSIX: what each kind of symbolic link is taken for, names that are
// no UTF-8, and entries that are no file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "platform/error.h"
#include "platform/file_tree.h"
#include "platform/native_path_posix.h"
#include "test_support/temp_folder.h"
#include "test_support/tree_listing.h"

namespace orvandex {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

using Kind = TreeEntry::Kind;

using test_support::Listed;

TEST(FileTreePosixTest, EachLinkIsTakenForWhatItLeadsTo) {
  TempFolder outside;
  outside.Write("secret.txt", "outside bytes");
  TempFolder temp;
  const fs::path site = temp.path() / "site";
  temp.Write("site/styles/main.css", "body{}");
  temp.Write("site/files/a.html", "page");

  struct Link {
    std::string name;
    fs::path target;
  };
  const std::vector<Link> links = {
      {"site/style.css", "styles/main.css"},               // relative, inside
      {"site/files/b.html", site / "files" / "a.html"},    // absolute, inside
      {"site/files/c.html", "../files/b.html"},            // a link to a link inside
      {"site/pictures", "styles"},                         // a folder inside
      {"site/root", ".."},                                 // out of the tree, a folder
      {"site/loop", "../site"},                            // the tree's own folder
      {"site/secret.txt", outside.path() / "secret.txt"},  // a file out of the tree
      {"site/up.txt", "../site/../outside.txt"},           // a name beside the tree
      {"site/broken.html", "missing.html"},                // nowhere
      {"site/cycle", "cycle"},                             // a link to itself
  };
  temp.Write("outside.txt", "beside");
  for (const Link& link : links) fs::create_symlink(link.target, temp.path() / link.name);
  ASSERT_EQ(::mkfifo((site / "pipe").c_str(), 0600), 0);

  const std::vector<std::tuple<std::string, Kind, uint64_t>> expected = {
      {"broken.html", Kind::kOther, 0},   {"cycle", Kind::kOther, 0},
      {"files/a.html", Kind::kFile, 4},   {"files/b.html", Kind::kFile, 4},
      {"files/c.html", Kind::kFile, 4},   {"loop", Kind::kFolderLink, 0},
      {"pictures", Kind::kFolderLink, 0}, {"pipe", Kind::kOther, 0},
      {"root", Kind::kLinkOutside, 0},    {"secret.txt", Kind::kLinkOutside, 0},
      {"style.css", Kind::kFile, 6},      {"styles/main.css", Kind::kFile, 6},
      {"up.txt", Kind::kLinkOutside, 0},
  };
  const std::u16string root = FromNativeBytes(site.string() + "/");
  EXPECT_EQ(Listed(ListFileTree(root)), expected);

  // Given by a path through a link, the tree is the same: inside is where the link leads.
  fs::create_directory_symlink(site, temp.path() / "site-link");
  EXPECT_EQ(Listed(ListFileTree(FromNativeBytes(temp.path().string() + "/site-link/"))), expected);
}

TEST(FileTreePosixTest, NameThatIsNoUtf8KeepsItsBytesAndOpensAgain) {
  TempFolder temp;
  temp.Write("files/\xff\xfe.html", "raw");
  const std::vector<TreeEntry> tree = ListFileTree(temp.root());
  ASSERT_EQ(tree.size(), 1u);
  EXPECT_EQ(tree[0].path, "files/\xff\xfe.html");
  EXPECT_EQ(tree[0].size, 3u);
  EXPECT_TRUE(fs::is_regular_file(NativeBytes(tree[0].full_path)));
}

TEST(FileTreePosixTest, FolderThatCannotBeListedIsAnErrorThatNamesIt) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser lists any folder";
  TempFolder temp;
  temp.Write("files/locked/page.html", "page");
  fs::permissions(temp.path() / "files" / "locked", fs::perms::none);
  try {
    ListFileTree(temp.root());
    ADD_FAILURE() << "no Error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find(temp.path().string() + "/files/locked"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace orvandex
