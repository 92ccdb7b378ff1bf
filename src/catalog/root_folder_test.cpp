#include "catalog/root_folder.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/codec.h"

namespace orvandex {
namespace {

struct RootCase {
  const char* input;
  const char* expected;
};

void ExpectAll(PathForm form, std::initializer_list<RootCase> cases) {
  std::unique_ptr<Collator> collator = Collator::ForLocale("");
  for (const RootCase& c : cases) {
    EXPECT_EQ(Utf8(NormalizeRootFolder(Utf16(c.input), form, *collator)), c.expected)
        << "input \"" << c.input << "\"";
  }
}

TEST(NormalizeRootFolderTest, WindowsForm) {
  ExpectAll(PathForm::kWindows,
            {
                {"", "C:\\"},
                {"D", "C:\\"},
                {"D:", "C:\\"},
                {"films\\site", "C:\\"},
                // A network share is kept and only gets its final separator.
                {"\\\\server\\share\\", "\\\\server\\share\\"},
                {"\\\\server\\share\\Dorvetta", "\\\\server\\share\\Dorvetta\\"},
                {"\\\\server\\share/", "\\\\server\\share\\"},
                {"\\\\", "C:\\"},      // too short to name a share
                {"\\server", "C:\\"},  // one backslash is no share
                {"D:\\Dorvetta", "D:\\Dorvetta\\"},
                {"d:\\dorvetta", "d:\\dorvetta\\"},
                {"D:\\Dorvetta\\", "D:\\Dorvetta\\"},
                {"D:\\Dorvetta/", "D:\\Dorvetta\\"},
                {"D:\\Dorvetta//", "D:\\Dorvetta/\\"},
                {"D:\\Dorvetta\\index.html", "D:\\Dorvetta\\index.html\\"},
                {"D:/", "D:\\"},
                {"D:\\", "D:\\"},
                // Explorer's "Copy as path", pasted with its quotes: the quotes go first, then
                // the rules apply as to the path.
                {"\"C:\\Users\\ksd\\My site\"", "C:\\Users\\ksd\\My site\\"},
                {"\"D:\\\"", "D:\\"},
                {"D:\"", "D:\\"},  // the command line's rest of "D:\"
                {"\"\\\\server\\share\\site\"", "\\\\server\\share\\site\\"},
                {"\"site\"", "C:\\"},  // still no drive
                {"\"\"", "C:\\"},
                {"D:\\Dorvetta  ", "D:\\Dorvetta\\"},
            });
}

TEST(UnquotedRootFolderTest, WindowsFormDropsTheQuotesAndTrailingBlanks) {
  struct Case {
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {"D:\\my site", "D:\\my site"},
      {"\"D:\\my site\"", "D:\\my site"},
      {"\"D:\\my site\"  ", "D:\\my site"},  // blanks pasted behind the path
      {"\"D:\\my site  \"", "D:\\my site"},  // the path's own trailing blanks
      // What the command line's rules leave of "D:\my site\", "D:\" and "D:\my site \".
      {"D:\\my site\"", "D:\\my site\\"},
      {"D:\"", "D:\\"},
      {"D:\\my site \"", "D:\\my site\\"},
      {"D:/site/\"", "D:/site/"},
      {"\"D:\\my site", "D:\\my site"},  // a paste that lost its closing quote
      {"D:\\my site ", "D:\\my site"},
      {" D:\\my site", " D:\\my site"},              // leading blanks stay: the rules judge them
      {"\"D:\\\"my\"\\site\"", "D:\\\"my\"\\site"},  // only the ends
      {"\"\"", ""},
      {"\"", ""},
      {"   ", ""},
      {"", ""},
      // The long-path form is taken as written: a folder there may end in a blank.
      {"\\\\?\\D:\\site ", "\\\\?\\D:\\site "},
      {"\"\\\\?\\D:\\site \" ", "\\\\?\\D:\\site "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8(UnquotedRootFolder(Utf16(c.input), PathForm::kWindows)), c.expected)
        << "input [" << c.input << "]";
  }
}

// On POSIX a double quote and a final blank are characters of a name like any other.
TEST(UnquotedRootFolderTest, PosixFormKeepsTheText) {
  for (const char* input : {"\"/srv/my site\"", "/srv/site\"", "/srv/site ", "\""}) {
    EXPECT_EQ(Utf8(UnquotedRootFolder(Utf16(input), PathForm::kPosix)), input);
  }
}

TEST(NormalizeRootFolderTest, PosixForm) {
  ExpectAll(PathForm::kPosix, {
                                  {"", "/"},
                                  {"site", "/"},
                                  {"~/Dorvetta", "/"},
                                  {"/", "/"},
                                  {"/home/ksd/Dorvetta", "/home/ksd/Dorvetta/"},
                                  {"/home/ksd/Dorvetta/", "/home/ksd/Dorvetta/"},
                                  {"/home/ksd/Dorvetta//", "/home/ksd/Dorvetta//"},
                                  {"/home/ksd/My Films\\", "/home/ksd/My Films\\/"},
                                  {"/home/ksd/site ", "/home/ksd/site /"},
                                  {"\"/home/ksd/site\"", "/"},
                              });
}

TEST(ChosenFolderTextTest, GetsTheFinalSeparatorOfItsPlatform) {
  struct Case {
    PathForm form;
    const char* chosen;
    const char* expected;
  };
  const Case cases[] = {
      {PathForm::kPosix, "/srv/www/dorvetta", "/srv/www/dorvetta/"},
      {PathForm::kPosix, "/srv/www/dorvetta/", "/srv/www/dorvetta/"},
      {PathForm::kPosix, "/", "/"},
      {PathForm::kWindows, "D:\\Dorvetta", "D:\\Dorvetta\\"},
      {PathForm::kWindows, "D:\\", "D:\\"},
      {PathForm::kWindows, "D:/Films/Dorvetta", "D:\\Films\\Dorvetta\\"},
      {PathForm::kWindows, "\\\\server\\share", "\\\\server\\share\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8(ChosenFolderText(Utf16(c.chosen), c.form)), c.expected) << c.chosen;
  }
}

}  // namespace
}  // namespace orvandex
