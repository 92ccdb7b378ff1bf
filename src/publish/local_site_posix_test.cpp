/*
 * Runs ReadLocalSite over a real folder tree that holds symbolic links and a pipe, which need a
 * POSIX file system. A second temporary folder stands outside the site as the target of a link
 * that leads out. The one read is then checked from both sides: `files` for what is sent,
 * `left_out` for what is not and why.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "publish/local_site.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::TempFolder;

constexpr std::string_view kHashOfAbc =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(LocalSitePosixTest, ALinkInsideIsSentWithItsTargetsBytesAndNoOtherKindIs) {
  TempFolder outside;
  outside.Write("secret.txt", "not for the host");
  TempFolder site;
  site.Write("files/a.html", "abc");
  site.MakeFolder("pictures");
  namespace fs = std::filesystem;
  // A relative target is resolved from the link's own folder, so this one names files/a.html in
  // the same site.
  fs::create_symlink("../files/a.html", site.path() / "pictures" / "same.html");
  fs::create_symlink(outside.path() / "secret.txt", site.path() / "files" / "out.txt");
  fs::create_directory_symlink(site.path() / "files", site.path() / "mirror");
  fs::create_symlink("nowhere.html", site.path() / "files" / "gone.html");
  // Opening a pipe to read it waits for a writer, so a reader that tried would hang here.
  ASSERT_EQ(::mkfifo((site.path() / "files" / "pipe").c_str(), 0600), 0);

  const LocalSite local = ReadLocalSite(site.root(), FileSystem::Default(), {});
  ASSERT_EQ(local.files.size(), 2u);
  EXPECT_EQ(local.files[0].path, "files/a.html");
  EXPECT_EQ(local.files[1].path, "pictures/same.html");
  EXPECT_EQ(local.files[1].size, 3u);
  EXPECT_EQ(local.files[1].sha256, kHashOfAbc);
  EXPECT_EQ(local.left_out,
            (std::vector<std::string>{
                "files/gone.html: no ordinary file (a link that leads nowhere, a pipe, a device "
                "or a socket)",
                "files/out.txt: a symbolic link that leads out of the site",
                "files/pipe: no ordinary file (a link that leads nowhere, a pipe, a device or a "
                "socket)",
                "mirror: a link to a folder, which a publish does not follow",
            }));
}

}  // namespace
}  // namespace orvandex
