#include <gtest/gtest.h>

#include "platform/codec.h"
#include "platform/native_path_win32.h"
#include "platform/paths.h"

namespace orvandex {
namespace {

TEST(PathsWin32Test, SystemRelativeNamesStandAsTheyAre) {
  EXPECT_EQ(SystemRelativeName(u"files\\"), u"files\\");
  EXPECT_EQ(SystemRelativeName(u"indexes/"), u"indexes/");
  EXPECT_EQ(NativePathForm(), PathForm::kWindows);
}

TEST(PathsWin32Test, WidePathsAreFullAndLong) {
  struct Case {
    const char16_t* path;
    const wchar_t* wide;
  };
  const Case cases[] = {
      {u"C:\\Dorvetta\\indexes/0_1.html", L"\\\\?\\C:\\Dorvetta\\indexes\\0_1.html"},
      {u"C:/Dorvetta/./files/../index.html", L"\\\\?\\C:\\Dorvetta\\index.html"},
      {u"\\\\server\\share\\Dorvetta\\", L"\\\\?\\UNC\\server\\share\\Dorvetta\\"},
      {u"\\\\?\\C:\\as it is", L"\\\\?\\C:\\as it is"},
  };
  for (const Case& c : cases) EXPECT_EQ(WidePath(c.path), c.wide) << Utf8(c.path);
}

TEST(PathsWin32Test, AbsolutePathIsMadeAgainstTheCurrentFolder) {
  const std::u16string here = AbsolutePath(u"");
  ASSERT_GE(here.size(), 3u);
  EXPECT_EQ(here[1], u':');
  std::u16string expected = here;
  if (expected.back() != u'\\') expected += u'\\';
  EXPECT_EQ(AbsolutePath(u"site"), expected + u"site");
  EXPECT_EQ(AbsolutePath(u"D:\\Dorvetta"), u"D:\\Dorvetta");
}

}  // namespace
}  // namespace orvandex
