// The stamped listing of a folder: the entries of the plain listing in its order, each ordinary
// file with the size, times and id that tell a rewritten or replaced file from the one stamped
// before.
#include "platform/file_stamp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/codec.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/run_threads.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;
using Kind = FileSystem::EntryKind;

// 2021-03-04 05:06:07 UTC, in seconds since 1970.
constexpr int64_t kForcedSeconds = 1'614'834'367;
constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;

// Sets the modification time of `path` to `seconds` since 1970, a whole second, which every
// file system and every way of setting it keeps exactly.
void ForceModifiedTime(const fs::path& path, int64_t seconds) {
  const std::chrono::sys_seconds time{std::chrono::seconds(seconds)};
  fs::last_write_time(path, std::chrono::file_clock::from_sys(time));
}

// Long enough for the file system's clock to move on, so that a change time taken after it
// differs from one taken before (Linux stamps files from a clock that moves in ticks of a few
// milliseconds).
void LetTheClockMoveOn() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

class FileStampTest : public ::testing::Test {
 protected:
  FileStamp StampOf(std::string_view name) { return files_.StampOf(Path(name)); }
  std::u16string Path(std::string_view name) const { return temp_.root() + Utf16(name); }

  FileSystem& files_ = FileSystem::Default();
  TempFolder temp_;
};

// The entries and kinds of a folder of every kind that both systems make alike: the same as the
// plain listing, ordinary files with their own size and time, the others with no stamp.
TEST_F(FileStampTest, StampedListingHasThePlainListingsEntriesInItsOrder) {
  for (const char* name : {"b.html", "A.html", "a.html", "_x.html", "Фильм.html", ".dot.html"}) {
    temp_.Write(name, std::string(name));
  }
  temp_.Write("sub.html/inner.html", "inner");
  temp_.MakeFolder("empty");
  ForceModifiedTime(temp_.path() / "b.html", kForcedSeconds);

  const std::vector<FileSystem::Entry> plain = files_.ListEntries(temp_.root());
  const std::vector<FileSystem::StampedEntry> stamped = files_.ListStampedEntries(temp_.root());
  ASSERT_EQ(stamped.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    const FileSystem::StampedEntry& entry = stamped[i];
    SCOPED_TRACE(Utf8(entry.entry.name));
    EXPECT_EQ(entry.entry.name, plain[i].name);
    EXPECT_EQ(entry.entry.kind, plain[i].kind);
    if (entry.entry.kind == Kind::kOrdinaryFile) {
      // Every file here holds its own name.
      EXPECT_EQ(entry.stamp.size, Utf8(entry.entry.name).size());
      EXPECT_EQ(entry.stamp, files_.StampOf(temp_.root() + entry.entry.name));
    } else {
      EXPECT_EQ(entry.stamp, FileStamp{});
    }
  }
  EXPECT_EQ(StampOf("b.html").modified_ns, kForcedSeconds * kNanosecondsPerSecond);
}

// A folder large enough for its stats to go over several threads of a run: every entry keeps
// its own stamp, in folder order.
TEST_F(FileStampTest, LargeFolderListedOverTheRunsThreadsKeepsEachFilesStamp) {
  constexpr int kFiles = 2100;
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = "page" + std::to_string(i) + ".html";
    temp_.Write(name, std::string(static_cast<size_t>(i), 'x'));
  }
  temp_.MakeFolder("sub");
  RunThreads run;
  const std::vector<FileSystem::Entry> plain = files_.ListEntries(temp_.root());
  const std::vector<FileSystem::StampedEntry> stamped = files_.ListStampedEntries(temp_.root());
  ASSERT_EQ(stamped.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    const FileSystem::StampedEntry& entry = stamped[i];
    ASSERT_EQ(entry.entry.name, plain[i].name);
    ASSERT_EQ(entry.entry.kind, plain[i].kind);
    if (entry.entry.kind != Kind::kOrdinaryFile) continue;
    // "pageN.html" holds N bytes.
    const std::string name = Utf8(entry.entry.name);
    ASSERT_EQ(entry.stamp.size, std::stoul(name.substr(4))) << name;
    ASSERT_EQ(entry.stamp, files_.StampOf(temp_.root() + entry.entry.name)) << name;
  }
}

TEST_F(FileStampTest, EmptyFolderListsNothing) {
  EXPECT_TRUE(files_.ListStampedEntries(temp_.root()).empty());
}

// How the stamp of a page follows what is done to it. Each change starts from "page.html"
// holding "old bytes" at the forced time, with "other.html" beside it holding the same.
struct ChangeCase {
  const char* name;
  std::function<void(const TempFolder&)> change;
  bool same_size;
  bool same_modified;
  std::optional<bool> same_changed;  // nothing where the systems differ
  bool same_file_id;
};

const std::vector<ChangeCase>& Changes() {
  static const std::vector<ChangeCase> cases = {
      {"nothing done", [](const TempFolder&) {}, true, true, true, true},
      {"rewritten with the same size, its time forced back",
       [](const TempFolder& temp) {
         temp.Write("page.html", "new bytes");
         ForceModifiedTime(temp.path() / "page.html", kForcedSeconds);
       },
       true, true, false, true},
      {"rewritten longer",
       [](const TempFolder& temp) {
         temp.Write("page.html", "new, longer bytes");
         ForceModifiedTime(temp.path() / "page.html", kForcedSeconds);
       },
       false, true, false, true},
      {"touched only",
       [](const TempFolder& temp) {
         ForceModifiedTime(temp.path() / "page.html", kForcedSeconds + 1);
       },
       true, false, false, true},
      {"another file of the same size and time renamed over it",
       [](const TempFolder& temp) {
         fs::rename(temp.path() / "other.html", temp.path() / "page.html");
       },
       true, true, std::nullopt, false},
  };
  return cases;
}

TEST_F(FileStampTest, StampFollowsWhatIsDoneToTheFile) {
  for (const ChangeCase& c : Changes()) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"page.html", "other.html"}) {
      temp_.Write(name, "old bytes");
      ForceModifiedTime(temp_.path() / name, kForcedSeconds);
    }
    const FileStamp before = StampOf("page.html");
    LetTheClockMoveOn();
    c.change(temp_);
    const FileStamp after = StampOf("page.html");
    EXPECT_EQ(after.size == before.size, c.same_size);
    EXPECT_EQ(after.modified_ns == before.modified_ns, c.same_modified);
    if (c.same_changed) {
      EXPECT_EQ(after.changed_ns == before.changed_ns, *c.same_changed);
    }
    EXPECT_EQ(after.file_id == before.file_id && after.file_id_high == before.file_id_high,
              c.same_file_id);
    EXPECT_EQ(after.volume, before.volume);
    // The listing tells the same.
    for (const FileSystem::StampedEntry& entry : files_.ListStampedEntries(temp_.root())) {
      if (entry.entry.name == u"page.html") {
        EXPECT_EQ(entry.stamp, after);
      }
    }
    // Where ids and change times do not count, only a change of size or time shows.
    const VolumeTraits minimal{std::chrono::seconds(2), false};
    EXPECT_EQ(SameStamp(after, before, minimal), c.same_size && c.same_modified);
  }
}

TEST_F(FileStampTest, MissingEntriesAreNamed) {
  const std::u16string folder = temp_.root() + u"missing" + temp_.root().back();
  const std::u16string file = temp_.root() + u"missing.html";
  const std::vector<std::pair<std::u16string, std::function<void()>>> calls = {
      {folder, [&] { files_.ListStampedEntries(folder); }},
      {file, [&] { files_.StampOf(file); }},
  };
  for (const auto& [path, call] : calls) {
    SCOPED_TRACE(Utf8(path));
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(Utf8(path) + ": ")) << e.what();
    }
  }
}

}  // namespace
}  // namespace orvandex
