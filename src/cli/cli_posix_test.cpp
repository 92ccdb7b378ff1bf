// The command line on POSIX: entries that are no ordinary file where a run reads, writes or
// locks (each command ends at once with status 1 and a message naming the entry and what it is,
// and the site stays as it was), an output that cannot be written, and the system's requests to
// stop a run that shows its progress on a terminal, and a quick run on a terminal, which shows
// none.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/run_progress.h"
#include "platform/codec.h"
#include "test_support/child_process.h"
#include "test_support/film_page.h"
#include "test_support/pseudo_terminal_posix.h"
#include "test_support/run_files.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::ChildProcess;
using test_support::DirectorLine;
using test_support::GenreLine;
using test_support::OwnFilesInSite;
using test_support::PageBytes;
using test_support::ProgramOutcome;
using test_support::PseudoTerminal;
using test_support::QualityLine;
using test_support::RunProgram;
using test_support::TempFolder;
using test_support::TitleLine;

namespace fs = std::filesystem;

TEST(CliPosixTest, EntryThatIsNoOrdinaryFileEndsTheCommandAtOnce) {
  struct Case {
    const char* entry;  // relative to the site's root
    const char* kind;   // "pipe", "folder" or "link"
    const char* command;
    const char* message;  // after the entry's path
  };
  const Case cases[] = {
      {"indexes/ask.html", "pipe", "make-indexes",
       ": a pipe (FIFO) stands where the page goes; Orvandex puts no page in its place"},
      {"indexes/ask.html", "folder", "make-indexes",
       ": a folder stands where the page goes; Orvandex puts no page in its place"},
      {"search.txt", "pipe", "make-search-file",
       ": a pipe (FIFO) stands where the page goes; Orvandex puts no page in its place"},
      {".orvandex.lock", "pipe", "make-indexes",
       ": a pipe (FIFO) stands where the site's lock file goes; remove it to use the site"},
      {".orvandex.lock", "link", "make-search-file",
       ": a symbolic link stands where the site's lock file goes; remove it to use the site"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " with a " + c.kind + " as " + c.entry);
    TempFolder site;
    site.MakeFolder("files");
    site.MakeFolder("indexes");
    site.Write("files/a.html",
               PageBytes({TitleLine(u"первый"), QualityLine(u"0"), DirectorLine(u"Кто-то")}));
    const fs::path entry = site.path() / c.entry;
    if (std::string(c.kind) == "pipe") {
      ASSERT_EQ(::mkfifo(entry.c_str(), 0666), 0);
    } else if (std::string(c.kind) == "folder") {
      fs::create_directory(entry);
    } else {
      fs::create_symlink(site.path() / "elsewhere", entry);
    }
    const ProgramOutcome o =
        RunProgram(ORVANDEX_CLI_PATH, {c.command, Utf8(site.root())}, site.path());
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "orvandex-cli: " + Utf8(site.root()) + c.entry + c.message + "\n");
    EXPECT_FALSE(fs::exists(site.path() / "elsewhere"));
    EXPECT_FALSE(fs::exists(site.path() / "index.html"));
    EXPECT_FALSE(fs::exists(site.path() / "indexes/directors.html"));
    EXPECT_EQ(std::string(c.kind) == "folder", fs::is_directory(entry));
  }
}

TEST(CliPosixTest, CheckReadsWithoutALockFileThatIsAPipe) {
  TempFolder site;
  site.MakeFolder("files");
  site.Write("files/a.html", PageBytes({TitleLine(u"первый"), QualityLine(u"D")}));
  ASSERT_EQ(::mkfifo((site.path() / ".orvandex.lock").c_str(), 0666), 0);
  const ProgramOutcome o = RunProgram(ORVANDEX_CLI_PATH, {"check", Utf8(site.root())}, site.path());
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("The site's lock file could not be opened (" + Utf8(site.root()) +
                       ".orvandex.lock: a pipe (FIFO) stands where the site's lock file goes; "
                       "remove it to use the site): the pages were read without the lock."),
            std::string::npos)
      << o.out;
}

// A site of three film pages, with its navigation and search file made once.
void MakeSite(const TempFolder& site) {
  site.MakeFolder("files");
  site.MakeFolder("indexes");
  site.Write("files/a.html", PageBytes({TitleLine(u"первый"), QualityLine(u"0"),
                                        DirectorLine(u"Кто-то"), GenreLine(u"Драма")}));
  site.Write("files/b.html", PageBytes({TitleLine(u"ВТОРОЙ"), QualityLine(u"D"),
                                        DirectorLine(u"Другой"), GenreLine(u"Комедия")}));
  site.Write("files/c.html", PageBytes({TitleLine(u"третий"), QualityLine(u"1"),
                                        DirectorLine(u"Кто-то"), GenreLine(u"Драма")}));
  for (const char* command : {"make-indexes", "make-search-file"}) {
    ASSERT_EQ(RunProgram(ORVANDEX_CLI_PATH, {command, Utf8(site.root())}, site.path()).status, 0)
        << command;
  }
}

// Waits until `happened` holds, as the system tells it; fails the test after a minute.
void WaitUntil(const std::function<bool()>& happened, const char* what) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!happened() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(happened()) << what;
}

// Standard output on a full disk (/dev/full): every command, and --help and --version, fails with
// status 1 and one line on standard error instead of reporting a success that nobody saw.
TEST(CliPosixTest, OutputThatCannotBeWrittenFailsTheCommand) {
  const std::vector<std::vector<std::string>> cases = {
      {"check", "ROOT"},
      {"check", "--format", "json", "ROOT"},
      {"check", "--strict", "ROOT"},
      {"make-indexes", "ROOT"},
      {"make-search-file", "ROOT"},
      {"--help"},
      {"--version"},
  };
  for (const std::vector<std::string>& words : cases) {
    TempFolder site;
    MakeSite(site);
    std::vector<std::string> arguments;
    std::string trace;
    for (const std::string& word : words) {
      arguments.push_back(word == "ROOT" ? Utf8(site.root()) : word);
      trace += word + " ";
    }
    SCOPED_TRACE(trace);
    TempFolder outputs;
    ChildProcess run(ORVANDEX_CLI_PATH, arguments, site.path(), {}, "/dev/full",
                     outputs.path() / "err.txt");
    EXPECT_EQ(run.Wait(), 1);
    EXPECT_EQ(outputs.Read("err.txt"), "orvandex-cli: standard output: No space left on device\n");
  }
}

// True iff the process `pid` has `file` open (as Linux tells in /proc).
bool HasOpen(long pid, const fs::path& file) {
  std::error_code error;
  for (const fs::directory_entry& fd :
       fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code link_error;
    if (fs::read_symlink(fd.path(), link_error) == file) return true;
  }
  return false;
}

// A run whose progress a person watches on a terminal, stopped by the system's requests while
// it reads its film pages. The run is made to last longer than the progress waits for: it is
// paused (SIGSTOP) while it reads a long new page. The terminal's output is held, so the run
// waits in its first progress line, at the last film page and before its placing, while the
// requests come. It then stops at its next yield (make-indexes has written pages to temporary
// files by then) and keeps nothing; the first request decides the exit status, and the stop's
// line comes on a line of its own after the progress line.
TEST(CliPosixTest, RequestToStopBeforeThePlacingLeavesTheSiteAsItWas) {
  using Request = ChildProcess::StopRequest;
  struct Case {
    const char* command;
    std::vector<Request> requests;  // each sent once the one before has reached the run
    int status;
  };
  const Case cases[] = {
      {"make-indexes", {Request::kTerminate}, 143},
      {"make-indexes", {Request::kHangUp}, 129},
      {"make-indexes", {Request::kInterrupt}, 130},
      {"make-indexes", {Request::kInterrupt, Request::kTerminate}, 130},
      {"make-indexes", {Request::kTerminate, Request::kInterrupt}, 143},
      {"make-search-file", {Request::kHangUp}, 129},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + ", status " + std::to_string(c.status));
    TempFolder site;
    MakeSite(site);
    // A new film, which changes every kind of page, and takes a while to read: the rest of its
    // 128 MB are zeros, which take no room on the disk.
    site.Write("files/d.html", PageBytes({TitleLine(u"четвёртый"), QualityLine(u"0"),
                                          DirectorLine(u"Новый"), GenreLine(u"Новый")}));
    fs::resize_file(site.path() / "files/d.html", 128 << 20);
    const std::string before = site.Snapshot();
    PseudoTerminal terminal;
    terminal.HoldOutput();
    TempFolder outputs;
    {
      ChildProcess run(ORVANDEX_CLI_PATH, {c.command, Utf8(site.root())}, site.path(), {},
                       outputs.path() / "out.txt", terminal.path());
      WaitUntil([&] { return HasOpen(run.Id(), site.path() / "files/d.html"); },
                "the run reads the new page");
      ASSERT_EQ(::kill(static_cast<pid_t>(run.Id()), SIGSTOP), 0);
      std::this_thread::sleep_for(kProgressDelay + std::chrono::milliseconds(100));
      ASSERT_EQ(::kill(static_cast<pid_t>(run.Id()), SIGCONT), 0);
      // The run waits at its progress line (its handlers are in place by then, which the first
      // request needs, or the system would end the program without its status).
      WaitUntil([&] { return run.WaitsInWriteToStandardError(); }, "the run waits at its progress");
      ASSERT_TRUE(run.CatchesStopRequests());
      for (Request request : c.requests) {
        run.Request(request);
        WaitUntil([&] { return !run.HasPendingStopRequest(); }, "the request reached the run");
      }
      terminal.ResumeOutput();
      EXPECT_EQ(run.Wait(), c.status);
    }
    EXPECT_EQ(terminal.ReadAll(),
              "\rReading film pages: 4/4\n"
              "orvandex-cli: stopped before any page was replaced: the site is left as it was\n");
    EXPECT_EQ(outputs.Read("out.txt"), "");
    EXPECT_EQ(OwnFilesInSite(site), 0);
    EXPECT_EQ(site.Snapshot(), before);
  }
}

// A run that ends well within the progress's delay shows no progress on a terminal: its
// standard error stays empty, and its standard output is what it is without a terminal.
TEST(CliPosixTest, QuickRunOnATerminalPrintsOnlyItsSummary) {
  for (const char* command : {"make-indexes", "make-search-file"}) {
    SCOPED_TRACE(command);
    TempFolder site;
    MakeSite(site);
    const ProgramOutcome without_terminal =
        RunProgram(ORVANDEX_CLI_PATH, {command, Utf8(site.root())}, site.path());
    ASSERT_EQ(without_terminal.status, 0) << without_terminal.err;
    PseudoTerminal terminal;
    TempFolder outputs;
    {
      ChildProcess run(ORVANDEX_CLI_PATH, {command, Utf8(site.root())}, site.path(), {},
                       outputs.path() / "out.txt", terminal.path());
      EXPECT_EQ(run.Wait(), 0);
    }
    EXPECT_EQ(terminal.ReadAll(), "");
    EXPECT_EQ(outputs.Read("out.txt"), without_terminal.out);
  }
}

}  // namespace
}  // namespace orvandex
