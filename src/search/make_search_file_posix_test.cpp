// A film page that POSIX permissions make unreadable. Root reads every file, so the test skips
// itself there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/error.h"
#include "search/make_search_file.h"
#include "test_support/film_page.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::PageBytes;
using test_support::QualityLine;
using test_support::TempFolder;
using test_support::TitleLine;

TEST(MakeSearchFilePosixTest, UnreadablePageOnDiskNamesThePageAndTheReason) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempFolder site;
  site.Write("files/locked.html", PageBytes({TitleLine(u"первый"), QualityLine(u"0")}));
  chmod((site.path() / "files/locked.html").c_str(), 0);
  Catalog catalog;
  try {
    MakeSearchFile(site.root(), catalog, Env::Default(), nullptr);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("locked.html: Permission denied"), std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(site.Exists("search.txt"));
}

}  // namespace
}  // namespace orvandex
