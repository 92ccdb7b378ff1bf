// The command line on POSIX, answering a request to stop while it reads a page that takes a long
// time to read: a huge file among the film pages, or a huge file under the staged name of an
// interrupted placing that the run compares with its new page. The run stops inside the page and
// says truly what it kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

#include "platform/codec.h"
#include "store/content_hash.h"
#include "store/placing_record.h"
#include "test_support/child_process.h"
#include "test_support/film_page.h"
#include "test_support/run_files.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::ChildProcess;
using test_support::DirectorLine;
using test_support::GenreLine;
using test_support::PageBytes;
using test_support::QualityLine;
using test_support::TempFolder;
using test_support::TitleLine;

namespace fs = std::filesystem;

constexpr uint64_t kEightGigabytes = uint64_t{8} << 30;
// Reading it whole would take far longer than the test waits for the run's end.
constexpr uint64_t kOneTebibyte = uint64_t{1} << 40;
// The run reads the huge file beyond this before the request is sent.
constexpr long long kReadBeforeRequest = 16 << 20;

// Makes `path` a file of `size` zero bytes that takes no room on the disk.
void MakeSparseFile(const fs::path& path, uint64_t size) {
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0) << path;
  ::close(fd);
}

// How far the process `pid` has read its open file `file`, or -1 while it has it not open (as
// Linux tells in /proc).
long long ReadPosition(long pid, const fs::path& file) {
  const fs::path proc = "/proc/" + std::to_string(pid);
  std::error_code error;
  for (const fs::directory_entry& fd : fs::directory_iterator(proc / "fd", error)) {
    std::error_code link_error;
    if (fs::read_symlink(fd.path(), link_error) != file) continue;
    std::ifstream info(proc / "fdinfo" / fd.path().filename());
    std::string key;
    long long position = -1;
    while (info >> key) {
      if (key == "pos:" && info >> position) return position;
    }
  }
  return -1;
}

// True iff the process `pid` has ended and waits to be reaped (as Linux tells in /proc).
bool HasEnded(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t name_end = line.rfind(')');
  return name_end == std::string::npos || line.compare(name_end, 3, ") Z") == 0;
}

// Waits until `happened` holds; false after two minutes, far longer than any run here needs
// once it answers.
bool WaitUntil(const std::function<bool()>& happened) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!happened()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A site of two film pages, with its navigation and search file made once.
void MakeSite(const TempFolder& site) {
  site.MakeFolder("files");
  site.MakeFolder("indexes");
  site.Write("files/a.html", PageBytes({TitleLine(u"первый"), QualityLine(u"0"),
                                        DirectorLine(u"Кто-то"), GenreLine(u"Драма")}));
  site.Write("files/b.html", PageBytes({TitleLine(u"второй"), QualityLine(u"D"),
                                        DirectorLine(u"Другой"), GenreLine(u"Комедия")}));
  for (const char* command : {"make-indexes", "make-search-file"}) {
    ASSERT_EQ(test_support::RunProgram(ORVANDEX_CLI_PATH, {command, Utf8(site.root())}, site.path())
                  .status,
              0)
        << command;
  }
}

constexpr char kStagedName[] = ".orvandex-12-1-4711.tmp";
constexpr char kBackupName[] = ".orvandex-12-1-4712.tmp";

// Leaves the placing of a run that was killed after staging its home page `bytes` of `size`.
void LeaveUnfinishedPlacing(const TempFolder& site, uint64_t size, const std::string& bytes) {
  site.Write(Utf8(kPlacingRecordName),
             PlacingRecordText({{u"index.html", Utf16(kStagedName), Utf16(kBackupName), size,
                                 ContentHash(bytes)}}));
}

constexpr char kNothingKept[] =
    "orvandex-cli: stopped before any page was replaced: the site is left as it was\n";

// SIGTERM while a run reads a huge file: each command stops inside it, keeps nothing of its
// own, and says what it did (check, which writes nothing, ends at once as the system ends a
// program). Without a look at the request inside the page, the terabyte rows would read for
// hours and the test would give up waiting.
TEST(StopInsidePagePosixTest, RequestToStopIsAnsweredInsideAHugePage) {
  enum class Huge { kFilmPage, kStagedPage };
  struct Case {
    const char* name;
    const char* command;
    Huge huge;
    uint64_t size;
    bool unfinished_placing;  // a placing of one new home page that the run finishes first
    int status;               // -1: ended by the signal
    std::string err;
  };
  const Case cases[] = {
      {"make-indexes, 8 GB film page", "make-indexes", Huge::kFilmPage, kEightGigabytes, false, 143,
       kNothingKept},
      {"make-search-file, 1 TiB film page", "make-search-file", Huge::kFilmPage, kOneTebibyte,
       false, 143, kNothingKept},
      {"check, 1 TiB film page", "check", Huge::kFilmPage, kOneTebibyte, false, -1, ""},
      {"make-indexes after finishing a placing, 1 TiB film page", "make-indexes", Huge::kFilmPage,
       kOneTebibyte, true, 143,
       "orvandex-cli: stopped after finishing the placing of an interrupted run (1 page put in "
       "place); no page of this run was replaced\n"},
      {"make-search-file, 1 TiB staged page", "make-search-file", Huge::kStagedPage, kOneTebibyte,
       false, 143, kNothingKept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder site;
    MakeSite(site);
    const std::string new_home_page = "<html>a new home page</html>\r\n";
    if (c.unfinished_placing) {
      site.Write(kStagedName, new_home_page);
      LeaveUnfinishedPlacing(site, new_home_page.size(), new_home_page);
    }
    const fs::path huge =
        site.path() / (c.huge == Huge::kFilmPage ? "files/huge.html" : kStagedName);
    MakeSparseFile(huge, c.size);
    if (c.huge == Huge::kStagedPage) LeaveUnfinishedPlacing(site, c.size, "");
    const std::string home_page = site.Read("index.html");

    TempFolder outputs;
    int status = 0;
    {
      ChildProcess run(ORVANDEX_CLI_PATH, {c.command, Utf8(site.root())}, site.path(), {},
                       outputs.path() / "out.txt", outputs.path() / "err.txt");
      ASSERT_TRUE(WaitUntil(
          [&] { return ReadPosition(run.Id(), huge) > kReadBeforeRequest || HasEnded(run.Id()); }));
      ASSERT_FALSE(HasEnded(run.Id())) << outputs.Read("err.txt");
      run.Request(ChildProcess::StopRequest::kTerminate);
      const bool ended = WaitUntil([&] { return HasEnded(run.Id()); });
      EXPECT_TRUE(ended) << "the run goes on reading";
      if (!ended) run.Kill();
      status = run.Wait();
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(outputs.Read("err.txt"), c.err);
    EXPECT_EQ(outputs.Read("out.txt"), "");
    // What the stop kept: the home page that the interrupted placing put in place, or the old
    // one; and the record of a placing that the run compared no further stays for the next run.
    EXPECT_EQ(site.Read("index.html"), c.unfinished_placing ? new_home_page : home_page);
    EXPECT_EQ(site.Exists(Utf8(kPlacingRecordName)), c.huge == Huge::kStagedPage);
    // No temporary file of the run stays; the staged page and the record stay for the next run.
    EXPECT_EQ(test_support::OwnFilesInSite(site), c.huge == Huge::kStagedPage ? 2 : 0);
  }
}

}  // namespace
}  // namespace orvandex
