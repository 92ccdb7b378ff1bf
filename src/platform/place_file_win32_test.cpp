// Putting a new file in the place of an old one on Windows: the rename over the target with a
// second name of the old file, the choice of the replace call where the system cannot rename so,
// and the replace call's failures half-way (stand-ins for ReplaceFileW fail as its documentation
// says it may), after none of which the target's name is left empty.
#include "platform/place_file_win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "platform/codec.h"
#include "platform/error.h"
#include "platform/native_path_win32.h"
#include "platform/os_error.h"
#include "test_support/held_open_file_win32.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::HeldOpenFile;
using test_support::TempFolder;
using Placed = FileSystem::Placed;

// Moves the old file to the backup name, as the replace call does first, then fails with
// `kError` as if the new file could not take the old one's name.
template <DWORD kError>
BOOL WINAPI MovesTheOldFileAsideAndFails(LPCWSTR replaced, LPCWSTR, LPCWSTR backup, DWORD, LPVOID,
                                         LPVOID) {
  MoveFileExW(replaced, backup, 0);
  SetLastError(kError);
  return FALSE;
}

// Fails with `kError` and leaves both names as they were.
template <DWORD kError>
BOOL WINAPI FailsWithNothingDone(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) {
  SetLastError(kError);
  return FALSE;
}

// FileRenameInfoEx: 22 in the Windows SDK, which mingw-w64 does not declare.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// The rename with POSIX semantics as Windows 10 1607 and later make it. Wine 8 answers
// FileRenameInfoEx with ERROR_INVALID_PARAMETER; there its FileRenameInfo that replaces stands in
// for it, which renames with the host's rename(2) and so replaces the target in one step too.
BOOL WINAPI RenamesWithPosixSemantics(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info,
                                      DWORD size) {
  auto* rename = static_cast<FILE_RENAME_INFO*>(info);
  if (kind != kFileRenameInfoEx ||
      rename->Flags != (FILE_RENAME_FLAG_POSIX_SEMANTICS | FILE_RENAME_FLAG_REPLACE_IF_EXISTS)) {
    ADD_FAILURE() << "not a rename with POSIX semantics that replaces the target";
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (SetFileInformationByHandle(file, kind, info, size)) return TRUE;
  if (GetLastError() != ERROR_INVALID_PARAMETER) return FALSE;
  rename->Flags = 0;
  rename->ReplaceIfExists = TRUE;
  // That one, as Windows' rename without POSIX semantics, refuses to replace a file that a reader
  // has open: it is tried again until the reader has closed it.
  for (int tries = 0; tries < 100000; ++tries) {
    if (SetFileInformationByHandle(file, FileRenameInfo, info, size)) return TRUE;
    if (GetLastError() != ERROR_ACCESS_DENIED) return FALSE;
    SwitchToThread();
  }
  return FALSE;
}

// Fails the rename with `kError`, as the systems that cannot rename so answer.
template <DWORD kError>
BOOL WINAPI FailsToRename(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD) {
  SetLastError(kError);
  return FALSE;
}

// Answers ERROR_INVALID_FUNCTION, as FAT does, which has no second names of a file.
BOOL WINAPI FailsToLinkAsFatDoes(LPCWSTR, LPCWSTR, LPSECURITY_ATTRIBUTES) {
  SetLastError(ERROR_INVALID_FUNCTION);
  return FALSE;
}

// The system's replace call, counted.
int replace_calls = 0;
BOOL WINAPI CountedReplace(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags,
                           LPVOID exclude, LPVOID reserved) {
  ++replace_calls;
  return ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
}

// The calls of a system that cannot rename with POSIX semantics (Windows before 10 1607), so that
// the replace call, or its stand-in, puts the file in place.
PlaceCalls WithReplace(PlaceCalls::Replace replace) {
  PlaceCalls calls;
  calls.replace = replace;
  calls.set_information = FailsToRename<ERROR_INVALID_PARAMETER>;
  return calls;
}

bool IsReadOnly(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

TEST(PlaceFileWin32Test, NoFailureOfTheReplaceCallLeavesTheTargetEmpty) {
  enum class Held { kNothing, kNewFile, kOldFile };
  struct Case {
    const char* name;
    PlaceCalls::Replace replace;
    Held held;
    std::optional<Placed> placed;  // nothing: PutInPlace throws
    const char* target;            // what the target holds afterwards
    const char* backup;            // what the backup name holds afterwards, or nullptr
    bool momentary;                // of the error thrown
  };
  const Case cases[] = {
      {"the old file aside, the new one not moved (documented for _2)",
       MovesTheOldFileAsideAndFails<ERROR_UNABLE_TO_MOVE_REPLACEMENT_2>, Held::kNothing,
       Placed::kKeptAside, "new", "old", false},
      {"the old file aside, the new one not moved (seen with ERROR_UNABLE_TO_MOVE_REPLACEMENT)",
       MovesTheOldFileAsideAndFails<ERROR_UNABLE_TO_MOVE_REPLACEMENT>, Held::kNothing,
       Placed::kKeptAside, "new", "old", false},
      {"the old file aside, and another program holds the new one: the old one is put back",
       MovesTheOldFileAsideAndFails<ERROR_UNABLE_TO_MOVE_REPLACEMENT_2>, Held::kNewFile,
       std::nullopt, "old", nullptr, true},
      {"both names kept (documented with a backup name)",
       FailsWithNothingDone<ERROR_UNABLE_TO_MOVE_REPLACEMENT>, Held::kNothing, std::nullopt, "old",
       nullptr, false},
      {"both names kept, because another program holds the new file",
       FailsWithNothingDone<ERROR_UNABLE_TO_MOVE_REPLACEMENT>, Held::kNewFile, std::nullopt, "old",
       nullptr, true},
      {"both names kept, because another program holds the old file",
       FailsWithNothingDone<ERROR_UNABLE_TO_REMOVE_REPLACED>, Held::kOldFile, std::nullopt, "old",
       nullptr, true},
      {"the system's own replace call", ReplaceFileW, Held::kNothing, Placed::kKeptAside, "new",
       "old", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    temp.Write("page.html", "old");
    temp.Write(".orvandex-1-2-3.tmp", "new");
    const std::u16string target = temp.root() + u"page.html";
    const std::u16string from = temp.root() + u".orvandex-1-2-3.tmp";
    const std::u16string backup = temp.root() + u".orvandex-1-2-30.tmp";
    std::optional<HeldOpenFile> held;
    if (c.held == Held::kNewFile) held.emplace(from);
    if (c.held == Held::kOldFile) held.emplace(target);
    std::optional<Placed> placed;
    try {
      placed = PlaceFile(from, target, backup, WithReplace(c.replace));
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind(Utf8(target) + ": ", 0), 0u) << e.what();
      EXPECT_EQ(e.momentary(), c.momentary) << e.what();
    }
    held.reset();
    EXPECT_EQ(placed, c.placed);
    EXPECT_EQ(temp.Read("page.html"), c.target);
    EXPECT_EQ(temp.Exists(".orvandex-1-2-30.tmp"), c.backup != nullptr);
    if (c.backup != nullptr) {
      EXPECT_EQ(temp.Read(".orvandex-1-2-30.tmp"), c.backup);
    }
    // The new file is in place, or still under its own name for the next try.
    EXPECT_EQ(temp.Exists(".orvandex-1-2-3.tmp"), !placed.has_value());
  }
}

TEST(PlaceFileWin32Test, RenamesOverTheTargetWhereTheSystemCanAndReplacesElsewhere) {
  enum class Before { kNothing, kSecondName, kOldCopy, kReadOnly, kNoOldFile, kNewHeld, kOldHeld };
  struct Case {
    const char* name;
    PlaceCalls::Link link;
    PlaceCalls::SetInformation set_information;
    Before before;
    bool replaced_by_the_call;     // the replace call put the file in place
    std::optional<Placed> placed;  // nothing: PutInPlace throws
    const char* target;            // what the target holds afterwards
    const char* backup;            // what the backup name holds afterwards, or nullptr
    bool momentary;                // of the error thrown
  };
  const Case cases[] = {
      {"renamed over the old file, which keeps a second name", CreateHardLinkW,
       RenamesWithPosixSemantics, Before::kNothing, false, Placed::kKeptAside, "new", "old", false},
      {"the second name that a placing stopped before its rename left is taken again",
       CreateHardLinkW, RenamesWithPosixSemantics, Before::kSecondName, false, Placed::kKeptAside,
       "new", "old", false},
      {"an old copy under the backup name goes", CreateHardLinkW, RenamesWithPosixSemantics,
       Before::kOldCopy, false, Placed::kKeptAside, "new", "old", false},
      {"a read-only old file", CreateHardLinkW, RenamesWithPosixSemantics, Before::kReadOnly, false,
       Placed::kKeptAside, "new", "old", false},
      {"no old file", CreateHardLinkW, RenamesWithPosixSemantics, Before::kNoOldFile, true,
       Placed::kNew, "new", nullptr, false},
      {"another program holds the new file", CreateHardLinkW, RenamesWithPosixSemantics,
       Before::kNewHeld, false, std::nullopt, "old", nullptr, true},
      {"another program holds the old file", CreateHardLinkW, RenamesWithPosixSemantics,
       Before::kOldHeld, false, std::nullopt, "old", nullptr, true},
      {"Windows before 10 1607", CreateHardLinkW, FailsToRename<ERROR_INVALID_PARAMETER>,
       Before::kNothing, true, Placed::kKeptAside, "new", "old", false},
      {"a network share", CreateHardLinkW, FailsToRename<ERROR_NOT_SUPPORTED>, Before::kNothing,
       true, Placed::kKeptAside, "new", "old", false},
      {"a file system without that rename", CreateHardLinkW, FailsToRename<ERROR_INVALID_FUNCTION>,
       Before::kNothing, true, Placed::kKeptAside, "new", "old", false},
      {"an old copy under the backup name on FAT", FailsToLinkAsFatDoes, RenamesWithPosixSemantics,
       Before::kOldCopy, true, Placed::kKeptAside, "new", "old", false},
      {"a read-only old file on Windows before 10 1607", CreateHardLinkW,
       FailsToRename<ERROR_INVALID_PARAMETER>, Before::kReadOnly, true, Placed::kKeptAside, "new",
       "old", false},
      {"FAT, without second names", FailsToLinkAsFatDoes, RenamesWithPosixSemantics,
       Before::kNothing, true, Placed::kKeptAside, "new", "old", false},
      {"a rename that fails for good leaves the old file alone", CreateHardLinkW,
       FailsToRename<ERROR_DISK_FULL>, Before::kNothing, false, std::nullopt, "old", nullptr,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    if (c.before != Before::kNoOldFile) temp.Write("page.html", "old");
    temp.Write(".orvandex-1-2-3.tmp", "new");
    const std::u16string target = temp.root() + u"page.html";
    const std::u16string from = temp.root() + u".orvandex-1-2-3.tmp";
    const std::u16string backup = temp.root() + u".orvandex-1-2-30.tmp";
    if (c.before == Before::kSecondName) {
      ASSERT_TRUE(CreateHardLinkW(WidePath(backup).c_str(), WidePath(target).c_str(), nullptr));
    }
    if (c.before == Before::kOldCopy) temp.Write(".orvandex-1-2-30.tmp", "older");
    if (c.before == Before::kReadOnly) {
      ASSERT_TRUE(SetFileAttributesW(WidePath(target).c_str(), FILE_ATTRIBUTE_READONLY));
    }
    std::optional<HeldOpenFile> held;
    if (c.before == Before::kNewHeld) held.emplace(from);
    if (c.before == Before::kOldHeld) held.emplace(target);
    PlaceCalls calls;
    calls.replace = CountedReplace;
    calls.link = c.link;
    calls.set_information = c.set_information;
    replace_calls = 0;
    std::optional<Placed> placed;
    try {
      placed = PlaceFile(from, target, backup, calls);
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind(Utf8(target) + ": ", 0), 0u) << e.what();
      EXPECT_EQ(e.momentary(), c.momentary) << e.what();
    }
    held.reset();
    EXPECT_EQ(placed, c.placed);
    EXPECT_EQ(replace_calls > 0, c.replaced_by_the_call);
    EXPECT_EQ(temp.Read("page.html"), c.target);
    EXPECT_EQ(temp.Exists(".orvandex-1-2-30.tmp"), c.backup != nullptr);
    if (c.backup != nullptr) {
      EXPECT_EQ(temp.Read(".orvandex-1-2-30.tmp"), c.backup);
    }
    EXPECT_EQ(temp.Exists(".orvandex-1-2-3.tmp"), !placed.has_value());
    // A new page is writable; an old page that stays keeps its read-only attribute.
    EXPECT_EQ(IsReadOnly(target), c.before == Before::kReadOnly && !placed.has_value());
  }
}

// A reader that opens the page again and again while pages take its place one after another
// finds the old page or the new one every time, and never no page.
TEST(PlaceFileWin32Test, AReaderAlwaysFindsThePageWhileItIsRenamedOver) {
  TempFolder temp;
  temp.Write("page.html", "page 0");
  const std::u16string target = temp.root() + u"page.html";
  const std::wstring wide_target = WidePath(target);
  PlaceCalls calls;
  calls.set_information = RenamesWithPosixSemantics;
  std::atomic<bool> done = false;
  std::atomic<int> reads = 0;
  std::atomic<int> misses = 0;
  std::thread reader([&] {
    while (!done) {
      constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
      const HANDLE file = CreateFileW(wide_target.c_str(), GENERIC_READ, kShareAll, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
      if (file == INVALID_HANDLE_VALUE) {
        ++misses;
        continue;
      }
      char bytes[16];
      DWORD got = 0;
      if (!ReadFile(file, bytes, sizeof bytes, &got, nullptr) ||
          std::string(bytes, got).rfind("page ", 0) != 0) {
        ++misses;
      }
      CloseHandle(file);
      ++reads;
    }
  });
  try {
    for (int k = 1; k <= 200; ++k) {
      const std::string staged = ".orvandex-1-" + std::to_string(k) + "-3.tmp";
      const std::string backup = ".orvandex-1-" + std::to_string(k) + "-30.tmp";
      temp.Write(staged, "page " + std::to_string(k));
      EXPECT_EQ(PlaceFile(temp.root() + Utf16(staged), target, temp.root() + Utf16(backup), calls),
                Placed::kKeptAside);
      EXPECT_EQ(temp.Read(backup), "page " + std::to_string(k - 1));
    }
  } catch (const Error& e) {
    ADD_FAILURE() << e.what();
  }
  done = true;
  reader.join();
  EXPECT_GT(reads, 0);
  EXPECT_EQ(misses, 0);
  EXPECT_EQ(temp.Read("page.html"), "page 200");
}

}  // namespace
}  // namespace orvandex
