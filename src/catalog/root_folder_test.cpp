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
            });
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
