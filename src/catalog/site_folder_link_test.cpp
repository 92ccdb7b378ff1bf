// A site folder from an archive or another account may hold a link where a folder of the site
// goes: the run refuses it before it writes anything, and names the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "catalog/site_run_lock.h"
#include "platform/codec.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "test_support/symbolic_link.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::MakeSymbolicLink;
using test_support::TempFolder;

TEST(SiteFolderLinkTest, LinkWhereAFolderOfTheSiteGoesIsRefusedBeforeAnythingIsWritten) {
  const struct {
    std::u16string link;   // under the temporary folder
    std::u16string named;  // the folder that the message names
  } cases[] = {
      {u"site", u"site\\"},
      {u"site\\files", u"site\\files\\"},
      {u"site\\indexes", u"site\\indexes\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.link));
    TempFolder temp;
    temp.Write("elsewhere/files/a.html", "a film elsewhere");
    temp.Write("elsewhere/indexes/.orvandex-1-1-1.tmp", "the canary");
    temp.Write("elsewhere/.orvandex-1-1-1.tmp", "the canary");
    temp.Write("site/files/a.html", "a film");
    temp.MakeFolder("site/indexes");
    const std::u16string link = temp.root() + SystemRelativeName(c.link);
    std::filesystem::remove_all(temp.path() / std::filesystem::path(SystemRelativeName(c.link)));
    const std::u16string target =
        temp.root() + SystemRelativeName(c.link == u"site" ? u"elsewhere" : u"elsewhere\\indexes");
    if (!MakeSymbolicLink(target, link)) GTEST_SKIP() << "this system makes no symbolic links";
    const std::string before = temp.Snapshot();
    const std::u16string root = temp.root() + SystemRelativeName(u"site\\");
    try {
      LockSiteForRun(root, FileSystem::Default());
      ADD_FAILURE() << "the run went on";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()),
                Utf8(temp.root() + SystemRelativeName(c.named)) +
                    ": a symbolic link stands where the site's folder goes; Orvandex works only in "
                    "the site's own folders");
    }
    EXPECT_EQ(temp.Snapshot(), before);
  }
}

}  // namespace
}  // namespace orvandex
