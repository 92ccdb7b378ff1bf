// Putting a new file in the place of an old one on Windows when the system's replace call fails
// half-way: stand-ins for ReplaceFileW fail as its documentation says it may, and the target's
// name is never left empty.
#include "platform/place_file_win32.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

TEST(PlaceFileWin32Test, NoFailureOfTheReplaceCallLeavesTheTargetEmpty) {
  enum class Held { kNothing, kNewFile, kOldFile };
  struct Case {
    const char* name;
    ReplaceCall replace;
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
      {"the system's own call", ReplaceFileW, Held::kNothing, Placed::kKeptAside, "new", "old",
       false},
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
      placed = PlaceFile(from, target, backup, c.replace);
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

}  // namespace
}  // namespace orvandex
