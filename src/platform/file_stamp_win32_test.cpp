// The stamped listing on Windows: hidden, system and read-only files as the plain listing counts
// them, stamps as the opened file tells them, and the traits of a local drive and of a share.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/codec.h"
#include "platform/file_stamp.h"
#include "platform/file_system.h"
#include "platform/native_path_win32.h"
#include "platform/windows_api.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::TempFolder;
using Kind = FileSystem::EntryKind;

void SetAttributes(const std::u16string& path, DWORD attributes) {
  ASSERT_TRUE(SetFileAttributesW(WidePath(path).c_str(), attributes)) << Utf8(path);
}

TEST(FileStampWin32Test, AttributesCountAsInThePlainListing) {
  TempFolder temp;
  for (const char* name : {"b.html", "read-only.html", "hidden.html", "system.html"}) {
    temp.Write(name, "12345");
  }
  temp.MakeFolder("sub.html");
  SetAttributes(temp.root() + u"read-only.html", FILE_ATTRIBUTE_READONLY);
  SetAttributes(temp.root() + u"hidden.html", FILE_ATTRIBUTE_HIDDEN);
  SetAttributes(temp.root() + u"system.html", FILE_ATTRIBUTE_SYSTEM);

  FileSystem& files = FileSystem::Default();
  const std::vector<std::pair<std::u16string, Kind>> expected = {
      {u"b.html", Kind::kOrdinaryFile},         {u"hidden.html", Kind::kHidden},
      {u"read-only.html", Kind::kOrdinaryFile}, {u"sub.html", Kind::kFolder},
      {u"system.html", Kind::kHidden},
  };
  std::vector<std::pair<std::u16string, Kind>> stamped;
  for (const FileSystem::StampedEntry& entry : files.ListStampedEntries(temp.root())) {
    stamped.emplace_back(entry.entry.name, entry.entry.kind);
    SCOPED_TRACE(Utf8(entry.entry.name));
    if (entry.entry.kind == Kind::kOrdinaryFile) {
      EXPECT_EQ(entry.stamp.size, 5u);
      EXPECT_EQ(entry.stamp, files.StampOf(temp.root() + entry.entry.name));
    } else {
      EXPECT_EQ(entry.stamp, FileStamp{});
    }
  }
  EXPECT_EQ(stamped, expected);
  SetAttributes(temp.root() + u"read-only.html", FILE_ATTRIBUTE_NORMAL);
}

// The stamp is the time that SetFileTime gave, to the 100 ns tick, and the id and volume that
// the opened file tells.
TEST(FileStampWin32Test, StampHasTheFilesTimeToTheTickAndItsId) {
  TempFolder temp;
  temp.Write("page.html", "12345");
  const std::wstring path = WidePath(temp.root() + u"page.html");
  // 2021-03-04 05:06:07.1234567 UTC in ticks of 100 ns since 1601.
  constexpr uint64_t kTicks = 132'593'079'671'234'567ULL;
  const FILETIME time{static_cast<DWORD>(kTicks), static_cast<DWORD>(kTicks >> 32)};
  const HANDLE handle = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(SetFileTime(handle, nullptr, nullptr, &time));
  BY_HANDLE_FILE_INFORMATION info;
  EXPECT_TRUE(GetFileInformationByHandle(handle, &info));
  CloseHandle(handle);

  const FileStamp stamp = FileSystem::Default().StampOf(temp.root() + u"page.html");
  EXPECT_EQ(stamp.size, 5u);
  EXPECT_EQ(stamp.modified_ns, 1'614'834'367'123'456'700LL);
  EXPECT_NE(stamp.changed_ns, 0);
  // The 128-bit id holds the 64-bit file index in its low half on NTFS; the serial's low half is
  // the 32-bit one.
  EXPECT_EQ(stamp.file_id, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
  EXPECT_EQ(stamp.file_id_high, 0u);
  EXPECT_EQ(static_cast<DWORD>(stamp.volume), info.dwVolumeSerialNumber);
}

TEST(FileStampWin32Test, VolumeTraitsOfALocalDriveAndOfAShare) {
  TempFolder temp;
  FileSystem& files = FileSystem::Default();
  // The temporary folder is on NTFS on Windows; Wine reports its drives so as well.
  EXPECT_EQ(files.TraitsOfVolume(temp.root()), (VolumeTraits{std::chrono::nanoseconds(100), true}));
  // A share is never asked: its traits are the cautious ones.
  const VolumeTraits cautious{std::chrono::seconds(2), false};
  EXPECT_EQ(files.TraitsOfVolume(u"\\\\127.0.0.1\\share\\site\\"), cautious);
  EXPECT_EQ(files.TraitsOfVolume(u"//127.0.0.1/share/site/"), cautious);
}

// The running test program: under Wine, on the drive that stands for the Unix root.
std::filesystem::path ThisProgram() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) return path.substr(0, length);
    path.resize(2 * path.size());
  }
}

// The folder of the test program, which lies on a local NTFS or ReFS drive (under Wine, on the
// drive of the Unix root, which Wine reports as NTFS). Its name is asked without opening the
// volume's device, which Wine would report on standard error: the build's test of this case fails
// on such a line.
TEST(FileStampWin32Test, VolumeTraitsOfTheProgramsFolder) {
  const std::wstring folder = ThisProgram().parent_path().wstring() + L"\\";
  EXPECT_EQ(FileSystem::Default().TraitsOfVolume(FromWide(folder)),
            (VolumeTraits{std::chrono::nanoseconds(100), true}));
}

}  // namespace
}  // namespace orvandex
