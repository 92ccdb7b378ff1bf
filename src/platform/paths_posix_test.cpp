/*
 * Checks that the POSIX path functions work on the text of a path: separators become "/", a
 * relative path is put after the current folder, and names pass between bytes and UTF-16 without
 * loss. The current folder belongs to the whole process, so the tests that depend on it switch it
 * through a scope object.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/codec.h"
#include "platform/native_path_posix.h"
#include "platform/paths.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

TEST(PathsTest, SystemRelativeNamesUseSlashes) {
  EXPECT_EQ(NativePathForm(), PathForm::kPosix);
  EXPECT_EQ(SystemRelativeName(u"files\\"), u"files/");
  EXPECT_EQ(SystemRelativeName(u"indexes/"), u"indexes/");
  EXPECT_EQ(SystemRelativeName(u"a\\b/c\\"), u"a/b/c/");
  EXPECT_EQ(SystemRelativeName(u"index.html"), u"index.html");
}

// Runs a test inside a folder and goes back to the old current folder afterwards.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::filesystem::path& folder)
      : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

TEST(PathsTest, AbsolutePathIsMadeAgainstTheCurrentFolder) {
  test_support::TempFolder temp;
  temp.MakeFolder("site");
  // Declared after `temp`, so it is destroyed first and the process has left the folder before
  // `temp` goes.
  CurrentFolder in(temp.path());
  const std::u16string cwd = AbsolutePath(u"");
  // getcwd gives a path with its links resolved, so the expected one is made canonical too.
  EXPECT_EQ(cwd, Utf16(std::filesystem::canonical(temp.path()).string()));
  EXPECT_EQ(AbsolutePath(u"site/"), cwd + u"/site/");
  EXPECT_EQ(AbsolutePath(u"../x"), cwd + u"/../x");  // no resolving
  EXPECT_EQ(AbsolutePath(u"/srv/Dorvetta/"), u"/srv/Dorvetta/");
  EXPECT_EQ(AbsolutePath(u"/"), u"/");
}

TEST(PathsTest, AbsolutePathInTheRootFolder) {
  CurrentFolder in("/");
  // The current folder "/" already ends in a separator; adding another would give "//srv".
  EXPECT_EQ(AbsolutePath(u"srv"), u"/srv");
}

TEST(NativePathTest, NamesRoundTripThroughBytes) {
  struct Case {
    std::string bytes;
    std::u16string path;
  };
  // In the last row, decoding to a lone U+DC80 would write back only the byte 80, so each of the
  // three bytes is kept by itself.
  const Case cases[] = {
      {"/srv/Dorvetta/files/", u"/srv/Dorvetta/files/"},
      {"/фильмы/Тест.html", u"/фильмы/Тест.html"},
      {"\xF0\x9F\x98\x80.html", u"\U0001F600.html"},
      {"bad\xFF\xFE.html", u"bad\xDCFF\xDCFE.html"},
      {"\xCF\xF0\xE8.html", u"\xDCCF\xDCF0\xDCE8.html"},  // a Windows-1251 name
      {"\xED\xB2\x80", u"\xDCED\xDCB2\xDC80"},            // the bytes of an encoded U+DC80
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FromNativeBytes(c.bytes), c.path) << c.bytes;
    EXPECT_EQ(NativeBytes(c.path), c.bytes) << c.bytes;
  }
}

}  // namespace
}  // namespace orvandex
