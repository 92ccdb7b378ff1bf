/*
 * Exercises the default FileSystem against a real temporary folder on a POSIX system: listing,
 * reading, comparing, locking, writing and replacing files. Each test lays out entries through
 * temp_ or direct system calls, calls files_ with UTF-16 paths, and then checks results, exact
 * error texts or the state of the folder. files_ is one instance shared by the tests, while temp_
 * belongs to a single test. Writing follows a fixed order: CreateNew under a temporary name,
 * Append, Close, then PutInPlace over the target. Umask, signal handling and size limits belong to
 * the whole process, so the tests that change them put them back.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/codec.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "test_support/ordinary_files.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::OrdinaryFilesIn;

namespace fs = std::filesystem;
using test_support::TempFolder;

// The message of the Error that `action` throws, or "" when it throws none.
template <typename Action>
std::string ErrorOf(Action&& action) {
  try {
    action();
  } catch (const Error& e) {
    // Only Error is caught; an exception of another type goes on to the test framework and fails
    // the test there.
    return e.what();
  }
  return "";
}

// Tests join names straight onto temp_.root(), which therefore has to end with a separator.
class FileSystemTest : public ::testing::Test {
 protected:
  // The whole content of a file, read through OpenForReading in pieces of `piece` bytes.
  std::string ReadAll(const std::u16string& path, size_t piece = 4096) {
    std::unique_ptr<ReadableFile> file = files_.OpenForReading(path);
    std::string content;
    // Read may give fewer bytes than asked for, so just the first n bytes of the buffer are
    // appended; a count of 0 ends the loop.
    std::string buffer(piece, '\0');
    while (const size_t n = file->Read(buffer.data(), buffer.size())) content.append(buffer, 0, n);
    return content;
  }

  FileSystem& files_ = FileSystem::Default();
  TempFolder temp_;
};

TEST_F(FileSystemTest, ListsEntriesInFolderOrder) {
  temp_.Write("b.html", "b");
  temp_.Write("A.html", "A");
  temp_.Write("a.html", "a");
  temp_.Write("_x.html", "_");
  temp_.Write("Фильм.html", "ф");
  temp_.Write(".hidden", "h");
  temp_.Write("sub/inner.html", "i");
  temp_.MakeFolder(".hidden-folder");
  fs::create_symlink(temp_.path() / "b.html", temp_.path() / "link-to-file.html");
  fs::create_directory_symlink(temp_.path() / "sub", temp_.path() / "link-to-folder");
  // A link may be created before its target exists, which gives a link that leads to nothing.
  fs::create_symlink(temp_.path() / "missing.html", temp_.path() / "broken.html");
  fs::create_symlink(temp_.path() / "b.html", temp_.path() / ".hidden-link.html");
  ASSERT_EQ(mkfifo((temp_.path() / "pipe").c_str(), 0600), 0);

  // Letters compare without regard to case, as if in upper case: L (0x4C) comes before _ (0x5F),
  // so link-to-file.html precedes _x.html, while plain code order would put _x.html before a.html.
  // Names equal but for case keep the capital first.
  const std::vector<std::u16string> expected = {
      u"A.html", u"a.html", u"b.html", u"link-to-file.html", u"_x.html", u"Фильм.html"};
  EXPECT_EQ(OrdinaryFilesIn(files_, temp_.root()), expected);

  // Every entry, with what it is: a dot name is hidden whatever it leads to; a link to a file
  // counts as a file, and a link to a folder or to nothing as no ordinary file.
  using Kind = FileSystem::EntryKind;
  const std::vector<std::pair<std::u16string, Kind>> entries = {
      {u".hidden", Kind::kHidden},
      {u".hidden-folder", Kind::kHidden},
      {u".hidden-link.html", Kind::kHidden},
      {u"A.html", Kind::kOrdinaryFile},
      {u"a.html", Kind::kOrdinaryFile},
      {u"b.html", Kind::kOrdinaryFile},
      {u"broken.html", Kind::kOther},
      {u"link-to-file.html", Kind::kOrdinaryFile},
      {u"link-to-folder", Kind::kOther},
      {u"pipe", Kind::kOther},
      {u"sub", Kind::kFolder},
      {u"_x.html", Kind::kOrdinaryFile},
      {u"Фильм.html", Kind::kOrdinaryFile},
  };
  std::vector<std::pair<std::u16string, Kind>> listed;
  for (const FileSystem::Entry& entry : files_.ListEntries(temp_.root())) {
    listed.emplace_back(entry.name, entry.kind);
  }
  // Comparing vectors checks the order as well as the kinds, so hidden entries, folders and links
  // must be sorted among the files.
  EXPECT_EQ(listed, entries);
}

TEST_F(FileSystemTest, EmptyFolderListsNothing) {
  EXPECT_TRUE(OrdinaryFilesIn(files_, temp_.root()).empty());
}

TEST_F(FileSystemTest, NameThatIsNotUtf8OpensTheSameFile) {
  // The bytes FF and FE occur nowhere in valid UTF-8, yet a POSIX file name may hold them.
  temp_.Write("bad\xFF\xFE.html", "content");
  const std::vector<std::u16string> names = OrdinaryFilesIn(files_, temp_.root());
  // Stops the test here on a wrong count, since names[0] below needs an element.
  ASSERT_EQ(names.size(), 1u);
  // Each undecodable byte becomes the lone surrogate 0xDC00 plus its value: FF gives DCFF and FE
  // gives DCFE.
  EXPECT_EQ(names[0], u"bad\xDCFF\xDCFE.html");
  // Opening by the listed name proves that the surrogates turn back into the same raw bytes.
  EXPECT_EQ(ReadAll(temp_.root() + names[0]), "content");
}

TEST_F(FileSystemTest, ListingErrorsNameTheFolder) {
  const std::u16string missing = temp_.root() + u"missing/";
  EXPECT_EQ(ErrorOf([&] { OrdinaryFilesIn(files_, missing); }),
            Utf8(missing) + ": No such file or directory");
  temp_.Write("file.html", "x");
  // The final separator makes the system treat the file as a folder, and the message keeps the
  // path exactly as it was passed.
  const std::u16string not_folder = temp_.root() + u"file.html/";
  EXPECT_EQ(ErrorOf([&] { OrdinaryFilesIn(files_, not_folder); }),
            Utf8(not_folder) + ": Not a directory");
}

TEST_F(FileSystemTest, FolderExists) {
  temp_.MakeFolder("files");
  temp_.Write("page.html", "x");
  fs::create_directory_symlink(temp_.path() / "files", temp_.path() / "link");
  EXPECT_TRUE(files_.FolderExists(temp_.root() + u"files/"));
  EXPECT_TRUE(files_.FolderExists(temp_.root() + u"files"));
  // A link is followed here, though ListEntries reports a link to a folder as kOther.
  EXPECT_TRUE(files_.FolderExists(temp_.root() + u"link/"));
  EXPECT_FALSE(files_.FolderExists(temp_.root() + u"page.html"));
  EXPECT_FALSE(files_.FolderExists(temp_.root() + u"missing/"));
}

TEST_F(FileSystemTest, ReadsWholeFiles) {
  std::string big;
  // As 7 and 256 share no factor, the pattern runs through all 256 byte values before it repeats:
  // 0, 7, 14 and so on, with i = 37 giving 259 % 256 = 3.
  for (int i = 0; i < 300000; ++i) big += static_cast<char>(i * 7 % 256);
  // The explicit length 5 keeps the zero byte and what follows it; without it the string would end
  // after "a".
  const std::string cases[] = {"", std::string("a\0b\r\n", 5), big};
  for (const std::string& content : cases) {
    temp_.Write("page.html", content);
    for (size_t piece : {1, 4096, 1 << 20}) {
      // One byte at a time would take 300000 reads for the big content, so that pair is left out.
      if (piece == 1 && content.size() > 1000) continue;
      EXPECT_EQ(ReadAll(temp_.root() + u"page.html", piece), content) << content.size();
    }
  }
}

TEST_F(FileSystemTest, HoldsExactlyOnlyTheSameBytes) {
  using Holding = FileSystem::Holding;
  std::string big(200000, 'x');
  // With the difference in the very last byte, a comparison that stops early would wrongly report
  // a match.
  big.back() = 'y';
  temp_.Write("page.html", big);
  temp_.Write("empty.html", "");
  const std::u16string page = temp_.root() + u"page.html";
  struct Case {
    std::u16string path;
    std::string bytes;
    Holding holds;
  };
  const Case cases[] = {
      {page, big, Holding::kExactly},
      {page, big.substr(0, big.size() - 1), Holding::kOtherBytes},  // shorter
      {page, big + "y", Holding::kOtherBytes},                      // longer
      {page, std::string(big.size(), 'x'), Holding::kOtherBytes},   // the last byte differs
      {temp_.root() + u"empty.html", "", Holding::kExactly},
      {temp_.root() + u"missing.html", "", Holding::kOtherBytes},
  };
  for (const Case& c : cases) {
    // A null kind is allowed. A missing file counts as other bytes even when the expected bytes
    // are empty, so it is told apart from an empty file.
    EXPECT_EQ(files_.Holds(c.path, c.bytes, nullptr), c.holds) << Utf8(c.path) << c.bytes.size();
  }
}

// What stands where a page goes is told at once, without a read that could wait for ever.
TEST_F(FileSystemTest, HoldsTellsWhatIsNoOrdinaryFile) {
  temp_.MakeFolder("folder");
  const std::u16string pipe = temp_.root() + u"pipe";
  // Opening a pipe for reading normally blocks until some process opens it for writing, and
  // nothing here does.
  ASSERT_EQ(::mkfifo(Utf8(pipe).c_str(), 0666), 0);
  fs::create_symlink(temp_.path() / "folder", temp_.path() / "link");
  const struct {
    std::u16string path;
    std::string kind;
  } cases[] = {
      {temp_.root() + u"folder", "a folder"},
      {pipe, "a pipe (FIFO)"},
      {temp_.root() + u"link", "a folder"},
  };
  for (const auto& c : cases) {
    // A fresh string for each case, so that a kind left from the case before cannot satisfy the
    // check.
    std::string kind;
    EXPECT_EQ(files_.Holds(c.path, "x", &kind), FileSystem::Holding::kNoOrdinaryFile)
        << Utf8(c.path);
    EXPECT_EQ(kind, c.kind) << Utf8(c.path);
  }
}

// A pipe, a folder or a link that leads out of the site, where a run reads a file or takes the
// lock: a plain open of a pipe would wait for ever, and a link would lead the lock file
// elsewhere. Each call ends at once, naming
// the entry and what it is.
TEST_F(FileSystemTest, EntriesThatAreNoOrdinaryFileEndTheCallAtOnce) {
  temp_.MakeFolder("folder");
  const std::u16string pipe = temp_.root() + u"pipe";
  ASSERT_EQ(::mkfifo(Utf8(pipe).c_str(), 0666), 0);
  const std::u16string link = temp_.root() + u"link";
  // The target does not exist, so a lock call that followed the link could create it; the last
  // check of this test looks for that.
  fs::create_symlink(temp_.path() / "elsewhere", temp_.path() / "link");
  const std::u16string folder = temp_.root() + u"folder";
  struct Case {
    const char* call;
    std::function<void()> run;
    std::string message;
  };
  // The lambdas capture the paths by reference, which holds because they run within this same
  // scope.
  const Case cases[] = {
      {"reading a pipe", [&] { files_.OpenForReading(pipe); },
       Utf8(pipe) + ": a pipe (FIFO), not an ordinary file"},
      {"reading a folder", [&] { files_.OpenForReading(folder); },
       Utf8(folder) + ": Is a directory"},
      {"a pipe as the lock, to write", [&] { files_.TryLock(pipe, SiteLock::Mode::kCreate); },
       Utf8(pipe) + ": a pipe (FIFO) stands where the site's lock file goes; remove it to use "
                    "the site"},
      {"a pipe as the lock, to read", [&] { files_.TryLock(pipe, SiteLock::Mode::kLook); },
       Utf8(pipe) + ": a pipe (FIFO) stands where the site's lock file goes; remove it to use "
                    "the site"},
      {"a link as the lock", [&] { files_.TryLock(link, SiteLock::Mode::kCreate); },
       Utf8(link) + ": a symbolic link stands where the site's lock file goes; remove it to use "
                    "the site"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf(c.run), c.message) << c.call;
  }
  EXPECT_FALSE(fs::exists(temp_.path() / "elsewhere"));
}

// Only ordinary files of the folder's own are listed: no folder and no link, whatever it is
// named.
TEST_F(FileSystemTest, FilesNamedAreTheOrdinaryFilesOfThatStartAndEnd) {
  temp_.MakeFolder("indexes");
  temp_.Write("indexes/.orvandex-77-3-123.tmp", "");
  // The start and the end may meet with nothing between them, so this name is listed.
  temp_.Write("indexes/.orvandex-.tmp", "");
  temp_.Write("indexes/0_1.html", "page");
  // This name lacks the leading dot, and the next one goes on after .tmp, so neither matches.
  temp_.Write("indexes/orvandex-1-2-3.tmp", "");
  temp_.Write("indexes/.orvandex-1.tmp.d", "");
  temp_.MakeFolder("indexes/.orvandex-5-6-7.tmp");
  // A relative target is resolved from the link's own folder, so this link leads to an existing
  // page and is left out only for being a link.
  fs::create_symlink("0_1.html", temp_.path() / "indexes/.orvandex-8-9-10.tmp");
  std::vector<std::u16string> names =
      files_.ListFilesNamed(temp_.root() + u"indexes/", u".orvandex-", u".tmp");
  // Sorted here so that the test does not depend on the order of the listing; a dot (0x2E) sorts
  // before 7 (0x37).
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{u".orvandex-.tmp", u".orvandex-77-3-123.tmp"}));
  // A missing folder gives an empty list here, whereas ListEntries throws for one.
  EXPECT_TRUE(files_.ListFilesNamed(temp_.root() + u"missing/", u".o", u".tmp").empty());
}

TEST_F(FileSystemTest, ReadErrorsNameTheFile) {
  const std::u16string missing = temp_.root() + u"Фильм.html";
  EXPECT_EQ(ErrorOf([&] { ReadAll(missing); }), Utf8(missing) + ": No such file or directory");
  temp_.MakeFolder("folder");
  const std::u16string folder = temp_.root() + u"folder";
  EXPECT_EQ(ErrorOf([&] { ReadAll(folder); }), Utf8(folder) + ": Is a directory");
}

TEST_F(FileSystemTest, NewFileIsWrittenBesideItsTargetAndExchanged) {
  temp_.MakeFolder("indexes");
  temp_.Write("indexes/0_1.html", "old");
  const std::u16string target = temp_.root() + u"indexes/0_1.html";
  const std::u16string temp_path = temp_.root() + u"indexes/.new-1";
  const std::u16string other_path = temp_.root() + u"indexes/.new-2";
  auto file = files_.CreateNew(temp_path, target);
  // Two new files may be open for one target at a time, as long as their temporary names differ.
  auto other = files_.CreateNew(other_path, target);
  ASSERT_TRUE(file && other);
  // A taken name gives null instead of an exception, so a caller can try another name.
  EXPECT_EQ(files_.CreateNew(temp_path, target), nullptr);  // the name is taken

  file->Append("new ");
  file->Append(std::string(200000, 'x'));  // more than one chunk at once
  file->Append("end");
  // Close comes before the file is read back or placed, because a small text may not be written
  // out until then.
  file->Close();
  other->Close();
  // The target keeps its old content until PutInPlace, however much has been written beside it.
  EXPECT_EQ(temp_.Read("indexes/0_1.html"), "old");
  EXPECT_EQ(ReadAll(temp_path), "new " + std::string(200000, 'x') + "end");

  std::u16string old_file;
  // The two files exchange names, so the old content ends up under temp_path and not under the
  // .backup name. A caller must go by old_file to find it.
  EXPECT_EQ(files_.PutInPlace(temp_path, target, temp_path + u".backup", &old_file),
            FileSystem::Placed::kKeptAside);
  EXPECT_EQ(old_file, temp_path);
  EXPECT_EQ(ReadAll(temp_path), "old");
  files_.TryRemove(temp_path);
  EXPECT_EQ(temp_.Read("indexes/0_1.html"), "new " + std::string(200000, 'x') + "end");
  EXPECT_FALSE(fs::exists(Utf8(temp_path)));
  files_.TryRemove(other_path);
  // The snapshot covers the whole folder, so it also shows that no temporary or backup file is
  // left.
  EXPECT_EQ(temp_.Snapshot(),
            "indexes/\nindexes/0_1.html = new " + std::string(200000, 'x') + "end\n");
}

TEST_F(FileSystemTest, TemporaryFileTakesTheUmask) {
  // The mask 027 takes write from the group and everything from others: 0666 becomes 0640.
  const mode_t old = umask(027);
  const std::u16string temp_path = temp_.root() + u".new";
  auto file = files_.CreateNew(temp_path, temp_.root() + u"index.html");
  // The mode is settled when the file is created, so the process-wide mask can be restored before
  // Close.
  umask(old);
  file->Close();
  struct stat st;
  ASSERT_EQ(stat(Utf8(temp_path).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FileSystemTest, CreateErrorsNameTheTarget) {
  const std::u16string target = temp_.root() + u"missing/index.html";
  // The error names the file the user knows, not the temporary name that could not be created.
  EXPECT_EQ(ErrorOf([&] { files_.CreateNew(temp_.root() + u"missing/.new", target); }),
            Utf8(target) + ": No such file or directory");
}

// Lowers the largest file the process may write, as a full disk would stop it, for one test.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default this signal ends the process; when it is ignored, the write fails with "File too
    // large" instead.
    old_handler_ = signal(SIGXFSZ, SIG_IGN);  // a failed write, not a signal
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    // Only the soft limit is lowered. An unprivileged process could not raise a lowered hard limit
    // again, and the destructor would fail to restore it.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back first, so that no write can meet the low limit once the signal has its
    // old effect again.
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_;
  void (*old_handler_)(int);
};

TEST_F(FileSystemTest, WriteFailureIsReportedWithTheTarget) {
  const std::u16string target = temp_.root() + u"index.html";
  const std::string expected = Utf8(target) + ": File too large";
  // A small text fails when Close() writes it out, a big one already in Append().
  for (size_t size : {2000, 200000}) {
    // Declared before the file, so the file is destroyed first, while the limit and the ignored
    // signal still hold.
    FileSizeLimit limit(1000);
    const std::u16string temp_path = temp_.root() + u".new";
    auto file = files_.CreateNew(temp_path, target);
    const std::string failure = ErrorOf([&] {
      file->Append(std::string(size, 'x'));
      file->Close();
    });
    EXPECT_EQ(failure, expected) << size;
    // The failure stays: the file is not taken as complete later.
    EXPECT_EQ(ErrorOf([&] { file->Close(); }), expected) << size;
    // The next round uses the same temporary name, for which CreateNew would return null if the
    // file were still there.
    files_.TryRemove(temp_path);
  }
  // Neither the target nor a partial temporary file remains after the failures.
  EXPECT_EQ(temp_.Snapshot(), "");
}

TEST_F(FileSystemTest, PutInPlaceOfNoFileIsNew) {
  temp_.Write("new.tmp", "new");
  std::u16string old_file;
  EXPECT_EQ(files_.PutInPlace(temp_.root() + u"new.tmp", temp_.root() + u"index.html",
                              temp_.root() + u"new.tmp" + u".backup", &old_file),
            FileSystem::Placed::kNew);
  // The new file has moved to the target's name, so nothing is left under new.tmp.
  EXPECT_EQ(temp_.Snapshot(), "index.html = new\n");
}

TEST_F(FileSystemTest, PutInPlaceErrorsNameTheTarget) {
  const std::u16string target = temp_.root() + u"index.html";
  // What is missing is the new file, yet the message names the target.
  EXPECT_EQ(ErrorOf([&] {
              std::u16string old_file;
              files_.PutInPlace(temp_.root() + u"missing.tmp", target,
                                temp_.root() + u"missing.tmp" + u".backup", &old_file);
            }),
            Utf8(target) + ": No such file or directory");
  // With a target present the placement has an old file to keep, so the same failure is checked
  // again on that path.
  temp_.Write("index.html", "old");
  EXPECT_EQ(ErrorOf([&] {
              std::u16string old_file;
              files_.PutInPlace(temp_.root() + u"missing.tmp", target,
                                temp_.root() + u"missing.tmp" + u".backup", &old_file);
            }),
            Utf8(target) + ": No such file or directory");
  // A failed placement must leave the old page where it was.
  EXPECT_EQ(temp_.Read("index.html"), "old");
}

TEST_F(FileSystemTest, RemoveIgnoresMissingFiles) {
  // A missing file passes silently; an exception here would fail the test.
  files_.TryRemove(temp_.root() + u"missing.html");
  temp_.Write("old.html", "x");
  files_.TryRemove(temp_.root() + u"old.html");
  EXPECT_FALSE(temp_.Exists("old.html"));
}

}  // namespace
}  // namespace orvandex
