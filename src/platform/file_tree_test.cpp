// The listing of a whole tree: every file of every folder, hidden ones too, with its size, and
// the error that names a folder which cannot be listed.
#include "platform/file_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "platform/codec.h"
#include "platform/error.h"
#include "test_support/temp_folder.h"
#include "test_support/tree_listing.h"

namespace orvandex {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

using Kind = TreeEntry::Kind;

using test_support::Listed;

// The platform's path of `relative` ("/" separated, UTF-8) under the folder of `temp`.
std::u16string FullPath(const TempFolder& temp, const std::string& relative) {
  // Going through char8_t makes the path read the bytes as UTF-8 on any platform; a plain
  // std::string would be taken in the system's narrow encoding on Windows and spoil the Cyrillic
  // names.
  fs::path path = temp.path() / fs::path(std::u8string(relative.begin(), relative.end()));
  return path.make_preferred().u16string();
}

TEST(FileTreeTest, ListsEveryFileOfEveryFolderWithItsSize) {
  TempFolder temp;
  temp.Write("index.html", "root page");
  temp.Write(".htaccess", "deny");
  // A size of zero must not drop the file: it is expected below with size 0.
  temp.Write("files/empty.html", "");
  temp.Write("files/1/2/3/4/5/6/7/8/deep.html", "deep");
  temp.Write(".hidden-folder/inside.css", "css");
  temp.Write("картинки/кадр.jpg", "12345");
  temp.Write(".orvandex-published", "m");
  // Neither folder holds a file at any depth, so no row below may mention them.
  temp.MakeFolder("empty-folder");
  temp.MakeFolder("files/only-a-folder/inside");

  const std::vector<TreeEntry> tree = ListFileTree(temp.root());

  // Rows stand in byte order of the paths, since ListFileTree promises no order: "." (0x2E) comes
  // before the letters, and Cyrillic, whose UTF-8 begins at 0xD0, comes last.
  const std::vector<std::tuple<std::string, Kind, uint64_t>> expected = {
      {".hidden-folder/inside.css", Kind::kFile, 3},
      {".htaccess", Kind::kFile, 4},
      {".orvandex-published", Kind::kFile, 1},
      {"files/1/2/3/4/5/6/7/8/deep.html", Kind::kFile, 4},
      {"files/empty.html", Kind::kFile, 0},
      {"index.html", Kind::kFile, 9},
      {"картинки/кадр.jpg", Kind::kFile, 5},
  };
  EXPECT_EQ(Listed(tree), expected);
  // The rows compared above leave out full_path, so it is checked here entry by entry.
  for (const TreeEntry& entry : tree) EXPECT_EQ(entry.full_path, FullPath(temp, entry.path));
}

TEST(FileTreeTest, DeeplyNestedFileIsListed) {
  TempFolder temp;
  std::string relative;
  // Ten names of 8 characters and twenty of 9, slashes included, make 260 characters before
  // "page.html" is added.
  for (int level = 0; level < 30; ++level) relative += "level-" + std::to_string(level) + "/";
  temp.Write(relative + "page.html", "page");

  const std::vector<std::tuple<std::string, Kind, uint64_t>> expected = {
      {relative + "page.html", Kind::kFile, 4}};
  EXPECT_EQ(Listed(ListFileTree(temp.root())), expected);
}

TEST(FileTreeTest, MissingFolderIsAnErrorThatNamesIt) {
  TempFolder temp;
  // The root ends in a separator, so its last character serves as the platform's own.
  const std::u16string missing = temp.root() + u"missing" + temp.root().back();
  try {
    ListFileTree(missing);
    ADD_FAILURE() << "no Error";
  } catch (const Error& e) {
    // Looked for without the final separator, and the rest of the wording is left free.
    EXPECT_NE(std::string(e.what()).find(Utf8(temp.root()) + "missing"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace orvandex
