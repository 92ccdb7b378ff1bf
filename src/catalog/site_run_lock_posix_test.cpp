#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "catalog/site_run_lock.h"
#include "platform/error.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

// Forged placing records that reach outside the site through a symbolic link inside it: a link
// of a name of its own, or one where the index folder goes, whose entry is a page that runs do
// write. Neither is obeyed, and the folder the link leads to stays as it was, byte for byte.
TEST(SiteRunLockPosixTest, ForgedRecordThroughALinkTouchesNothingOutside) {
  const struct {
    const char* what;
    const char* link;  // in the site, leading to "outside"
    const char* folder;
    const char* page;
  } cases[] = {
      {"a link of a name of its own", "lnk", "lnk", "victim.html"},
      {"a link where the index folder goes", "indexes", "indexes", "ask.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    temp.Write("outside/victim.html", "the canary");
    temp.Write("outside/ask.html", "the canary");
    temp.Write("outside/.orvandex-1-1-1.tmp", "forged bytes");
    temp.Write("outside/.orvandex-1-1-10.tmp", "the canary's neighbour");
    temp.Write("site/files/a.html", "a film");
    fs::create_directory_symlink(temp.path() / "outside", temp.path() / "site" / c.link);
    const std::string folder = std::string(c.folder) + "/";
    temp.Write("site/.orvandex.placing", "orvandex placing record 2\n1\n" + folder + c.page + "\t" +
                                             folder + ".orvandex-1-1-1.tmp\t" + folder +
                                             ".orvandex-1-1-10.tmp\t12\tff\nend\n");
    const std::string before = temp.Snapshot();
    EXPECT_THROW(LockSiteForRun(temp.root() + u"site/", FileSystem::Default()), Error);
    EXPECT_EQ(temp.Snapshot(), before);
  }
}

}  // namespace
}  // namespace orvandex
