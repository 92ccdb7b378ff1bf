// The stamped listing on POSIX: links, pipes and dot names as the plain listing counts them, a
// link stamped as the file it leads to, and the traits of the volumes this machine mounts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/codec.h"
#include "platform/file_stamp.h"
#include "platform/file_system.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;
using Kind = FileSystem::EntryKind;

TEST(FileStampPosixTest, LinksPipesAndDotNamesAreListedAsThePlainListingHasThem) {
  TempFolder temp;
  temp.Write("b.html", "b");
  temp.Write(".hidden", "h");
  temp.Write("sub/inner.html", "i");
  fs::create_symlink(temp.path() / "b.html", temp.path() / "link-to-file.html");
  fs::create_directory_symlink(temp.path() / "sub", temp.path() / "link-to-folder");
  fs::create_symlink(temp.path() / "missing.html", temp.path() / "broken.html");
  fs::create_symlink(temp.path() / "b.html", temp.path() / ".hidden-link.html");
  ASSERT_EQ(mkfifo((temp.path() / "pipe").c_str(), 0600), 0);

  FileSystem& files = FileSystem::Default();
  const FileStamp of_b = files.StampOf(temp.root() + u"b.html");
  // Hand-written: what each entry is, and which stamp it has.
  const std::vector<std::pair<std::u16string, Kind>> expected = {
      {u".hidden", Kind::kHidden},
      {u".hidden-link.html", Kind::kHidden},
      {u"b.html", Kind::kOrdinaryFile},
      {u"broken.html", Kind::kOther},
      {u"link-to-file.html", Kind::kOrdinaryFile},
      {u"link-to-folder", Kind::kOther},
      {u"pipe", Kind::kOther},
      {u"sub", Kind::kFolder},
  };
  std::vector<std::pair<std::u16string, Kind>> plain;
  for (const FileSystem::Entry& entry : files.ListEntries(temp.root())) {
    plain.emplace_back(entry.name, entry.kind);
  }
  std::vector<std::pair<std::u16string, Kind>> stamped;
  for (const FileSystem::StampedEntry& entry : files.ListStampedEntries(temp.root())) {
    stamped.emplace_back(entry.entry.name, entry.entry.kind);
    SCOPED_TRACE(Utf8(entry.entry.name));
    if (entry.entry.kind == Kind::kOrdinaryFile) {
      EXPECT_EQ(entry.stamp, of_b);  // the file itself, or the link to it
    } else {
      EXPECT_EQ(entry.stamp, FileStamp{});
    }
  }
  EXPECT_EQ(plain, expected);
  EXPECT_EQ(stamped, expected);
  EXPECT_EQ(files.StampOf(temp.root() + u"link-to-file.html"), of_b);
}

TEST(FileStampPosixTest, StampIsTheStatOfTheFile) {
  TempFolder temp;
  temp.Write("page.html", "12345");
  struct stat st;
  ASSERT_EQ(::stat((temp.path() / "page.html").c_str(), &st), 0);
  const FileStamp stamp = FileSystem::Default().StampOf(temp.root() + u"page.html");
  EXPECT_EQ(stamp.size, 5u);
  EXPECT_EQ(stamp.modified_ns, st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec);
  EXPECT_EQ(stamp.changed_ns, st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec);
  EXPECT_EQ(stamp.file_id, st.st_ino);
  EXPECT_EQ(stamp.file_id_high, 0u);
  EXPECT_EQ(stamp.volume, st.st_dev);
}

// The type of file system that /proc/mounts names for the mount that holds `path` (the longest
// mount point above it), or nothing.
std::optional<std::string> MountedTypeOf(const fs::path& path) {
  const std::string canonical = fs::canonical(path).string() + "/";
  std::ifstream mounts("/proc/mounts");
  std::string line;
  std::optional<std::string> type;
  size_t longest = 0;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string device, point, kind;
    fields >> device >> point >> kind;
    if (point.back() != '/') point += '/';
    if (canonical.starts_with(point) && point.size() >= longest) {
      longest = point.size();
      type = kind;
    }
  }
  return type;
}

// The traits that a type of file system, as /proc/mounts names it, is expected to have: exact
// times and stable ids on the local file systems that keep them, the cautious traits on FAT,
// network shares, FUSE, overlays and the kernel's own (proc, sysfs).
VolumeTraits ExpectedTraits(const std::string& type) {
  static const std::set<std::string> kExact = {"ext2",  "ext3",  "ext4", "xfs",
                                               "btrfs", "tmpfs", "f2fs"};
  if (kExact.contains(type)) return {std::chrono::nanoseconds(1), true};
  return {std::chrono::seconds(2), false};
}

TEST(FileStampPosixTest, VolumeTraitsFollowTheMountedFileSystem) {
  TempFolder temp;
  const std::vector<fs::path> folders = {temp.path(), "/dev/shm", "/proc", "/sys"};
  for (const fs::path& folder : folders) {
    SCOPED_TRACE(folder.string());
    const std::optional<std::string> type = MountedTypeOf(folder);
    if (!type) continue;  // not mounted here
    SCOPED_TRACE(*type);
    EXPECT_EQ(FileSystem::Default().TraitsOfVolume(Utf16(folder.string() + "/")),
              ExpectedTraits(*type));
  }
  const VolumeTraits cautious{std::chrono::seconds(2), false};
  EXPECT_EQ(FileSystem::Default().TraitsOfVolume(temp.root() + u"missing/"), cautious);
}

}  // namespace
}  // namespace orvandex
