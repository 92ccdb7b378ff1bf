// The listing of a tree on Windows: paths longer than 260 characters, and what each kind of
// symbolic link is taken for (where the system makes links for this user; Wine makes none).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "platform/codec.h"
#include "platform/file_tree.h"
#include "platform/native_path_win32.h"
#include "platform/windows_api.h"
#include "test_support/symbolic_link.h"
#include "test_support/temp_folder.h"
#include "test_support/tree_listing.h"

namespace orvandex {
namespace {

using test_support::MakeSymbolicLink;
using test_support::TempFolder;

using Kind = TreeEntry::Kind;

using test_support::Listed;

TEST(FileTreeWin32Test, PathsLongerThan260CharactersAreListed) {
  TempFolder temp;
  std::u16string folder = temp.root();
  std::string relative;
  // Each round adds 23 units, 22 letters and hyphens and a separator, so the folder's own path
  // passes 260 before any file name is added; `relative` grows in step, with "/" in place of "\".
  while (folder.size() < 300) {
    folder += u"папка-с-длинным-именем\\";
    relative += "папка-с-длинным-именем/";
    // CreateDirectoryW makes only the last part of a path, so every level is created before the
    // next one is appended.
    ASSERT_TRUE(CreateDirectoryW(WidePath(folder).c_str(), nullptr)) << GetLastError();
  }
  const HANDLE file = CreateFileW(WidePath(folder + u"страница.html").c_str(), GENERIC_WRITE, 0,
                                  nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, "page", 4, &written, nullptr));
  // Closed before the listing, because the size in a folder's entry may lag behind while a writer
  // still holds the file, and ListFileTree takes an ordinary file's size from that entry.
  CloseHandle(file);

  const std::vector<TreeEntry> tree = ListFileTree(temp.root());
  const std::vector<std::tuple<std::string, Kind, uint64_t>> expected = {
      {relative + "страница.html", Kind::kFile, 4}};
  EXPECT_EQ(Listed(tree), expected);
  ASSERT_EQ(tree.size(), 1u);
  // The path comes back in the form the root was given in, with the names appended.
  EXPECT_EQ(tree[0].full_path, folder + u"страница.html");
}

TEST(FileTreeWin32Test, EachLinkIsTakenForWhatItLeadsTo) {
  TempFolder outside;
  outside.Write("secret.txt", "outside bytes");
  TempFolder temp;
  temp.Write("styles/main.css", "body{}");
  const std::u16string root = temp.root();
  // The first link doubles as a probe: if it cannot be made the test is skipped, and from then on
  // a failure to make a link is a real one.
  if (!MakeSymbolicLink(root + u"styles\\main.css", root + u"style.css")) {
    GTEST_SKIP() << "this system makes no symbolic link for this user (Wine makes none)";
  }
  ASSERT_TRUE(MakeSymbolicLink(outside.root() + u"secret.txt", root + u"secret.txt"));
  // The target never exists, so opening the link fails and FinalPath gives an empty path, which
  // becomes kOther.
  ASSERT_TRUE(MakeSymbolicLink(root + u"missing.html", root + u"broken.html"));
  for (const auto& [target, link] : {std::pair{root + u"styles", root + u"pictures"},
                                     std::pair{outside.root(), root + u"outside"}}) {
    // A link to a folder has to be created as a directory link, hence the separate call with its
    // own flag.
    ASSERT_TRUE(CreateSymbolicLinkW(
        WidePath(link).c_str(), WidePath(target).c_str(),
        SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        << GetLastError();
  }

  // "style.css" has the 6 bytes of its target "body{}". Nothing appears under "pictures/" or
  // "outside/", as neither link is descended into, and links that are not kFile keep size 0.
  const std::vector<std::tuple<std::string, Kind, uint64_t>> expected = {
      {"broken.html", Kind::kOther, 0},   {"outside", Kind::kLinkOutside, 0},
      {"pictures", Kind::kFolderLink, 0}, {"secret.txt", Kind::kLinkOutside, 0},
      {"style.css", Kind::kFile, 6},      {"styles/main.css", Kind::kFile, 6},
  };
  EXPECT_EQ(Listed(ListFileTree(root)), expected);
}

}  // namespace
}  // namespace orvandex
