// The file system of Windows: what the listing leaves out by attribute, paths longer than 260
// characters, the old file kept aside while a new one takes its place, files that another
// program holds, read-only files, and names that the system's path rules would rewrite.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/codec.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/native_path_win32.h"
#include "platform/windows_api.h"
#include "test_support/held_open_file_win32.h"
#include "test_support/ordinary_files.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::HeldOpenFile;
using test_support::OrdinaryFilesIn;
using test_support::TempFolder;

// Each test gets a fresh fixture and with it a new temp_, while files_ is the one default file
// system that they share. A test lays out its files through temp_ or direct Win32 calls, acts
// through files_, then checks the result by content, listing or snapshot.
class FileSystemWin32Test : public ::testing::Test {
 protected:
  // Takes a full path, so it can also read files whose names PutInPlace hands back. The loop goes
  // on until Read returns 0, so a short read doesn't cut the content off.
  std::string ReadAll(const std::u16string& path) {
    std::unique_ptr<ReadableFile> file = files_.OpenForReading(path);
    std::string content;
    char buffer[4096];
    while (const size_t n = file->Read(buffer, sizeof buffer)) content.append(buffer, n);
    return content;
  }
  // SetFileAttributesW replaces the whole attribute set rather than adding to it. A failed
  // ASSERT_TRUE returns from this helper only; the calling test is marked as failed but runs on.
  void SetAttributes(const std::u16string& path, DWORD attributes) {
    ASSERT_TRUE(SetFileAttributesW(WidePath(path).c_str(), attributes)) << Utf8(path);
  }

  FileSystem& files_ = FileSystem::Default();
  TempFolder temp_;
};

TEST_F(FileSystemWin32Test, ListsOrdinaryFilesAndLeavesOutHiddenAndSystemFilesAndFolders) {
  for (const char* name : {"b.html", "A.html", "read-only.html", "archived.html", "hidden.html",
                           "system.html", "Фильм.html", "_x.html"}) {
    temp_.Write(name, "x");
  }
  temp_.MakeFolder("sub.html");
  SetAttributes(temp_.root() + u"read-only.html", FILE_ATTRIBUTE_READONLY);
  SetAttributes(temp_.root() + u"archived.html", FILE_ATTRIBUTE_ARCHIVE);
  SetAttributes(temp_.root() + u"hidden.html", FILE_ATTRIBUTE_HIDDEN);
  SetAttributes(temp_.root() + u"system.html", FILE_ATTRIBUTE_SYSTEM);
  // The order fits a comparison of upper-case forms: "_" (0x5F) comes after "R" (0x52), so _x.html
  // follows read-only.html. By plain code units it would stand before archived.html, as "a" is
  // 0x61.
  const std::vector<std::u16string> expected = {u"A.html",         u"archived.html", u"b.html",
                                                u"read-only.html", u"_x.html",       u"Фильм.html"};
  EXPECT_EQ(OrdinaryFilesIn(files_, temp_.root()), expected);

  using Kind = FileSystem::EntryKind;
  // ListEntries itself drops nothing: all eight files and the folder are here, with the hidden and
  // the system file both reported as kHidden. sub.html is a folder in spite of its page-like name.
  const std::vector<std::pair<std::u16string, Kind>> entries = {
      {u"A.html", Kind::kOrdinaryFile},         {u"archived.html", Kind::kOrdinaryFile},
      {u"b.html", Kind::kOrdinaryFile},         {u"hidden.html", Kind::kHidden},
      {u"read-only.html", Kind::kOrdinaryFile}, {u"sub.html", Kind::kFolder},
      {u"system.html", Kind::kHidden},          {u"_x.html", Kind::kOrdinaryFile},
      {u"Фильм.html", Kind::kOrdinaryFile},
  };
  std::vector<std::pair<std::u16string, Kind>> listed;
  for (const FileSystem::Entry& entry : files_.ListEntries(temp_.root())) {
    listed.emplace_back(entry.name, entry.kind);
  }
  EXPECT_EQ(listed, entries);
  // DeleteFileW refuses a read-only file, so the attribute comes off before the test ends.
  SetAttributes(temp_.root() + u"read-only.html", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FileSystemWin32Test, PathsLongerThan260CharactersWork) {
  std::u16string folder = temp_.root();
  // Each pass adds 23 characters, so a root of 50 takes 11 passes and ends at 303.
  // CreateDirectoryW makes only the last folder of a path, which is why every level is created in
  // turn.
  while (folder.size() < 300) {
    folder += u"папка-с-длинным-именем\\";
    ASSERT_TRUE(CreateDirectoryW(WidePath(folder).c_str(), nullptr)) << GetLastError();
  }
  ASSERT_TRUE(files_.FolderExists(folder));
  const std::u16string target = folder + u"страница.html";
  const std::u16string temp = target + u".new";
  std::unique_ptr<WritableFile> file = files_.CreateNew(temp, target);
  file->Append("new page");
  file->Close();
  std::u16string old_file;
  // Nothing stands at target yet, so the answer is kNew and no old file is set aside.
  EXPECT_EQ(files_.PutInPlace(temp, target, temp + u".backup", &old_file),
            FileSystem::Placed::kNew);
  EXPECT_EQ(ReadAll(target), "new page");
  EXPECT_EQ(files_.Holds(target, "new page", nullptr), FileSystem::Holding::kExactly);
  // Only the page may be left: a remaining .new or .backup file would show up here.
  EXPECT_EQ(OrdinaryFilesIn(files_, folder), std::vector<std::u16string>{u"страница.html"});
  files_.TryRemove(target);
  EXPECT_TRUE(OrdinaryFilesIn(files_, folder).empty());
}

TEST_F(FileSystemWin32Test, OldFileStandsAsideUntilItIsPutBackOrRemoved) {
  temp_.Write("index.html", "old");
  const std::u16string target = temp_.root() + u"index.html";
  const std::u16string temp = target + u".new";
  std::unique_ptr<WritableFile> file = files_.CreateNew(temp, target);
  file->Append("new");
  file->Close();
  std::u16string old_file;
  // Fatal on failure, because the steps below depend on the path that old_file receives.
  ASSERT_EQ(files_.PutInPlace(temp, target, temp + u".old", &old_file),
            FileSystem::Placed::kKeptAside);
  EXPECT_EQ(temp_.Read("index.html"), "new");
  EXPECT_EQ(ReadAll(old_file), "old");
  // Putting it back is one more call; the new file then stands aside.
  std::u16string displaced;
  // The roles are swapped: the file with "old" is now the one put in place, and displaced receives
  // the path of the one with "new".
  ASSERT_EQ(files_.PutInPlace(old_file, target, old_file + u".old", &displaced),
            FileSystem::Placed::kKeptAside);
  EXPECT_EQ(temp_.Read("index.html"), "old");
  EXPECT_EQ(ReadAll(displaced), "new");
  files_.Remove(displaced);
  // old_file has already gone back under the target's name, so its own path may be empty by now;
  // an Error thrown for that would fail the test.
  files_.Remove(old_file);
  EXPECT_EQ(temp_.Snapshot(), "index.html = old\n");
}

TEST_F(FileSystemWin32Test, ErrorsNameThePath) {
  const std::u16string missing = temp_.root() + u"Фильм.html";
  try {
    files_.OpenForReading(missing);
    FAIL() << "no error";
  } catch (const Error& e) {
    const std::string message = e.what();
    // With a start position of 0, rfind can match only at the very beginning, so this is a test
    // for the prefix.
    EXPECT_EQ(message.rfind(Utf8(missing) + ": ", 0), 0u) << message;
    // The 2 stands for the colon and the space; anything longer means that some reason follows
    // them.
    EXPECT_GT(message.size(), Utf8(missing).size() + 2) << "no reason";
  }
}

// Each call on a file that another program holds open without sharing fails with a momentary
// Error naming the file, which the retrying file system then waits out; the file is as it was.
TEST_F(FileSystemWin32Test, AFileHeldWithoutSharingFailsForAMoment) {
  // The calls take the file system and the page as parameters, so the lambdas capture nothing and
  // one loop can run them all.
  struct Case {
    const char* name;
    std::function<void(FileSystem&, const std::u16string& page)> call;
  };
  const Case cases[] = {
      {"open", [](FileSystem& files, const std::u16string& page) { files.OpenForReading(page); }},
      {"compare",
       [](FileSystem& files, const std::u16string& page) { files.Holds(page, "old", nullptr); }},
      {"remove", [](FileSystem& files, const std::u16string& page) { files.Remove(page); }},
      {"lock", [](FileSystem& files,
                  const std::u16string& page) { files.TryLock(page, SiteLock::Mode::kCreate); }},
      {"lock to check",
       [](FileSystem& files, const std::u16string& page) {
         files.TryLock(page, SiteLock::Mode::kLook);
       }},
  };
  temp_.Write("page.html", "old");
  const std::u16string page = temp_.root() + u"page.html";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The inner block lets go of the file before the snapshot below has to read it.
      HeldOpenFile held(page);
      try {
        c.call(files_, page);
        // Unlike FAIL, this doesn't leave the test, so the remaining cases still run.
        ADD_FAILURE() << "no error";
      } catch (const Error& e) {
        EXPECT_TRUE(e.momentary()) << e.what();
        EXPECT_EQ(std::string(e.what()).rfind(Utf8(page) + ": ", 0), 0u) << e.what();
      }
    }
    EXPECT_EQ(temp_.Snapshot(), "page.html = old\n");
  }
}

// A read-only page, temporary file or lock file is replaced or removed as any other, as
// version-control tools do on Windows; the new page is no read-only file.
TEST_F(FileSystemWin32Test, ReadOnlyFilesAreReplacedAndRemovedAsAnyOther) {
  const std::u16string page = temp_.root() + u"page.html";
  // The content is written first, since a file that is already read-only can't be opened for
  // writing.
  const auto read_only = [&](const char* name) {
    temp_.Write(name, "old");
    SetAttributes(temp_.root() + Utf16(name), FILE_ATTRIBUTE_READONLY);
  };
  {
    SCOPED_TRACE("replaced");
    read_only("page.html");
    const std::u16string temp = page + u".new";
    std::unique_ptr<WritableFile> file = files_.CreateNew(temp, page);
    file->Append("new");
    file->Close();
    std::u16string old_file;
    ASSERT_EQ(files_.PutInPlace(temp, page, temp + u".old", &old_file),
              FileSystem::Placed::kKeptAside);
    EXPECT_EQ(ReadAll(page), "new");
    // If the call fails it returns INVALID_FILE_ATTRIBUTES, which has every bit set, so a missing
    // page fails this check too.
    EXPECT_EQ(GetFileAttributesW(WidePath(page).c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(ReadAll(old_file), "old");
    files_.TryRemove(old_file);
    // TryRemove's outcome isn't looked at above; the snapshot is what shows that the old file is
    // gone.
    EXPECT_EQ(temp_.Snapshot(), "page.html = new\n");
  }
  {
    SCOPED_TRACE("removed");
    read_only("page.html");
    files_.Remove(page);
    EXPECT_EQ(temp_.Snapshot(), "");
  }
  {
    SCOPED_TRACE("left by a killed run");
    read_only(".orvandex-1-2-3.tmp");
    files_.TryRemove(temp_.root() + u".orvandex-1-2-3.tmp");
    EXPECT_EQ(temp_.Snapshot(), "");
  }
  {
    SCOPED_TRACE("the lock file");
    read_only(".lock");
    SiteLock::Attempt attempt = files_.TryLock(temp_.root() + u".lock", SiteLock::Mode::kCreate);
    EXPECT_NE(attempt.lock, nullptr);
    // Letting go of the lock also removes its file, so this must come before the empty snapshot is
    // expected.
    attempt.lock.reset();
    EXPECT_EQ(temp_.Snapshot(), "");
  }
}

// Writes a file under the exact name `name` in `folder`, through the long-path form that the
// system takes as it is.
void WriteExactName(const std::u16string& folder, const std::u16string& name,
                    std::string_view bytes) {
  const std::wstring path = L"\\\\?\\" + Wide(folder) + Wide(name);
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE) << Utf8(name) << ": error " << GetLastError();
  DWORD written = 0;
  WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  // The handle was opened with share mode 0, so no one else could open the file until it is
  // closed.
  CloseHandle(handle);
}

// The system's path rules would take these names for devices or drop their last character; a
// page of such a name is listed, read, compared and removed as any other.
TEST_F(FileSystemWin32Test, NamesThatThePathRulesWouldRewriteAreTheFilesOfThatName) {
  // Under the usual rules "dot." would become "dot" and "blank " would become "blank", while
  // aux.html could mean the device AUX despite its extension.
  const std::vector<std::u16string> names = {u"aux.html",  u"nul.htm", u"con.html", u"com1.htm",
                                             u"lpt9.html", u"dot.",    u"blank "};
  // Each file holds its own name, so a call that reached a different file would show the wrong
  // content.
  for (const std::u16string& name : names) WriteExactName(temp_.root(), name, Utf8(name));
  const std::vector<std::u16string> listed = {u"aux.html", u"blank ",    u"com1.htm", u"con.html",
                                              u"dot.",     u"lpt9.html", u"nul.htm"};
  EXPECT_EQ(OrdinaryFilesIn(files_, temp_.root()), listed);
  for (const std::u16string& name : names) {
    SCOPED_TRACE(Utf8(name));
    const std::u16string path = temp_.root() + name;
    EXPECT_TRUE(files_.Exists(path));
    EXPECT_EQ(ReadAll(path), Utf8(name));
    EXPECT_EQ(files_.Holds(path, Utf8(name), nullptr), FileSystem::Holding::kExactly);
    files_.Remove(path);
    EXPECT_FALSE(files_.Exists(path));
  }
}

}  // namespace
}  // namespace orvandex
