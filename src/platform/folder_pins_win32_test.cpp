// On Windows the pinned folders are held open without the right to remove them, so that no
// other program renames or removes a folder of the site, to put a link in its place, while a
// run works in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/native_path_win32.h"
#include "platform/windows_api.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::TempFolder;

TEST(FolderPinsWin32Test, PinnedFoldersCannotBeRenamedUntilThePinsGo) {
  TempFolder temp;
  temp.Write("site\\indexes\\ask.html", "a page");
  temp.MakeFolder("site\\files");
  const std::u16string root = temp.root() + u"site\\";
  const std::wstring indexes = WidePath(root + u"indexes");
  const std::wstring moved = WidePath(root + u"indexes.moved");
  {
    const std::unique_ptr<FolderPins> pins =
        FileSystem::Default().PinFolders(root, {u"files\\", u"indexes\\"});
    EXPECT_FALSE(MoveFileExW(indexes.c_str(), moved.c_str(), 0));
    EXPECT_TRUE(temp.Exists("site\\indexes\\ask.html"));
  }
  EXPECT_TRUE(MoveFileExW(indexes.c_str(), moved.c_str(), 0));
}

}  // namespace
}  // namespace orvandex
