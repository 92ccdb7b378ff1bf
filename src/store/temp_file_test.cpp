/*
 * Checks, in a real folder, that two temporary files made for one target get different names of
 * the right form beside it and leave the target's bytes alone.
 */
#include "store/temp_file.h"

#include <gtest/gtest.h>

#include "platform/codec.h"
#include "platform/paths.h"
#include "store/temp_file_name.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

TEST(TempFileTest, IsANewFileOfTheFormBesideItsTarget) {
  test_support::TempFolder temp;
  temp.Write("indexes/0_1.html", "old");
  FileSystem& files = FileSystem::Default();
  const std::u16string target = temp.root() + u"indexes/0_1.html";
  std::u16string first;
  std::u16string second;
  CreateTempBeside(files, target, &first)->Close();
  CreateTempBeside(files, target, &second)->Close();
  EXPECT_NE(first, second);
  for (const std::u16string& path : {first, second}) {
    EXPECT_EQ(FolderPartOf(path), temp.root() + u"indexes/") << Utf8(path);
    // IsTempFileName takes a bare name, so the folder part is cut off first.
    EXPECT_TRUE(IsTempFileName(path.substr(FolderPartOf(path).size()))) << Utf8(path);
  }
  EXPECT_EQ(temp.Read("indexes/0_1.html"), "old");
}

}  // namespace
}  // namespace orvandex
