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
      // The long-path form takes "/" as a character: the appended names' separators become "\".
      {u"\\\\?\\C:\\Dorvetta\\indexes/0_1.html", L"\\\\?\\C:\\Dorvetta\\indexes\\0_1.html"},
      {u"\\\\?\\UNC\\server\\share\\indexes/0_1.html",
       L"\\\\?\\UNC\\server\\share\\indexes\\0_1.html"},
      // The device namespace names the same files as the long-path form.
      {u"\\\\.\\C:\\Dorvetta\\..\\Site\\index.html", L"\\\\?\\C:\\Site\\index.html"},
      // The last name stays as the listing returned it: no device, no dot or blank dropped.
      {u"C:\\Dorvetta\\files\\aux.html", L"\\\\?\\C:\\Dorvetta\\files\\aux.html"},
      {u"C:\\Dorvetta\\files\\com1.htm", L"\\\\?\\C:\\Dorvetta\\files\\com1.htm"},
      {u"C:\\Dorvetta\\files\\nul", L"\\\\?\\C:\\Dorvetta\\files\\nul"},
      {u"C:\\Dorvetta\\files\\dot.", L"\\\\?\\C:\\Dorvetta\\files\\dot."},
      {u"C:\\Dorvetta\\files\\blank ", L"\\\\?\\C:\\Dorvetta\\files\\blank "},
      {u"\\\\server\\share\\files\\con.html", L"\\\\?\\UNC\\server\\share\\files\\con.html"},
      // A folder as the user typed it is normalised as the system does it.
      {u"C:\\Dorvetta.\\files\\", L"\\\\?\\C:\\Dorvetta\\files\\"},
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
  EXPECT_EQ(AbsolutePath(u"D:\\Sites\\..\\aux"), u"D:\\aux");
  EXPECT_EQ(AbsolutePath(u"\\\\?\\D:\\Sites/Dorvetta"), u"\\\\?\\D:\\Sites\\Dorvetta");
}

}  // namespace
}  // namespace orvandex
