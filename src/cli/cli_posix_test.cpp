// The command line on entries that are no ordinary file where a run reads, writes or locks
// (possible on POSIX): each command ends at once with status 1 and a message naming the entry
// and what it is, and the site stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/codec.h"
#include "test_support/child_process.h"
#include "test_support/film_page.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::DirectorLine;
using test_support::PageBytes;
using test_support::ProgramOutcome;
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

}  // namespace
}  // namespace orvandex
