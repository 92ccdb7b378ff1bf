// A site folder unpacked from an archive or synced from elsewhere may hold a link where one of
// its folders goes: the folders are refused when they are pinned, before anything is written.
#include <gtest/gtest.h>

#include <string>

#include "platform/entry_in_the_way.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "test_support/symbolic_link.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::MakeSymbolicLink;
using test_support::TempFolder;

TEST(FolderPinsTest, LinkWhereAPinnedFolderGoesIsRefusedAndNamed) {
  const struct {
    const char* what;
    std::u16string link;  // where the link stands, under the temporary folder
    std::u16string root;  // the root that is pinned, under the temporary folder
  } cases[] = {
      {"the root folder itself", u"site", u"site\\"},
      {"the index folder", u"site\\indexes", u"site\\"},
      {"the film folder", u"site\\files", u"site\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    temp.Write("elsewhere/indexes/ask.html", "the canary");
    temp.Write("elsewhere/files/a.html", "a film elsewhere");
    temp.Write("site/files/a.html", "a film");
    temp.MakeFolder("site/indexes");
    const std::u16string link = temp.root() + SystemRelativeName(c.link);
    const std::u16string target =
        temp.root() + SystemRelativeName(c.link == u"site" ? u"elsewhere" : u"elsewhere\\indexes");
    std::filesystem::remove_all(temp.path() / std::filesystem::path(SystemRelativeName(c.link)));
    if (!MakeSymbolicLink(target, link)) GTEST_SKIP() << "this system makes no symbolic links";
    const std::string before = temp.Snapshot();
    try {
      FileSystem::Default().PinFolders(
          temp.root() + SystemRelativeName(c.root),
          {SystemRelativeName(u"files\\"), SystemRelativeName(u"indexes\\")});
      ADD_FAILURE() << "the folders were pinned";
    } catch (const EntryInTheWay& e) {
      EXPECT_EQ(e.found(), FileKind::kSymbolicLink);
      const std::u16string named = e.path();
      EXPECT_TRUE(named == link || named == link + SystemRelativeName(u"\\")) << e.what();
    }
    EXPECT_EQ(temp.Snapshot(), before);
  }
}

}  // namespace
}  // namespace orvandex
