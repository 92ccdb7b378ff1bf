// The command line on a Windows desk: pages that another program holds open for a moment or for
// longer, film pages whose names the system's path rules would rewrite, every form of a root
// folder (pasted in quotes too), and the output's bytes where a shell reads them from a file or a
// pipe (its line ends and code page), or fails to.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/codec.h"
#include "platform/file_system.h"
#include "platform/windows_api.h"
#include "test_support/child_process.h"
#include "test_support/film_page.h"
#include "test_support/held_open_file_win32.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::HeldOpenFile;
using test_support::PageBytes;
using test_support::ProgramOutcome;
using test_support::QualityLine;
using test_support::TempFolder;
using test_support::TitleLine;

// The home page's date stays the same from one run to the next.
const std::vector<std::string> kFixedDate = {"SOURCE_DATE_EPOCH=1167609600"};

class CliWin32Test : public ::testing::Test {
 protected:
  CliWin32Test() {
    scratch_.MakeFolder("site/files");
    scratch_.MakeFolder("site/indexes");
    scratch_.Write("site/files/a.html", PageBytes({TitleLine(u"первый"), QualityLine(u"0")}));
    scratch_.Write("site/files/b.html", PageBytes({TitleLine(u"ВТОРОЙ"), QualityLine(u"D")}));
  }

  ProgramOutcome Run(const std::vector<std::string>& words) const {
    return test_support::RunProgram(ORVANDEX_CLI_PATH, words, scratch_.path(), kFixedDate);
  }
  // The site's folder as the program names it, with its final separator.
  std::string Site() const { return Utf8(scratch_.root()) + "site\\"; }
  // Each command once, so that every page is up to date and the site's digest holds what each
  // command takes from the pages.
  void MakeSite() const {
    for (const char* command : {"make-indexes", "make-search-file", "check"}) {
      ASSERT_EQ(Run({command, "site"}).status, 0) << command;
    }
  }

  TempFolder scratch_;
};

// What another program holds open, and the command that meets it.
struct HeldCase {
  const char* command;
  const char* held;  // in the site's folder
};
const HeldCase kHeldCases[] = {
    {"make-indexes", "indexes\\ask.html"},
    {"make-indexes", "files\\a.html"},
    {"make-search-file", "search.txt"},
    {"check", "files\\b.html"},
};

// A page that the search indexer or an antivirus holds for a moment is waited for: the run
// succeeds, and a page that was up to date is not taken as changed.
TEST_F(CliWin32Test, APageHeldForAMomentIsWaitedFor) {
  MakeSite();
  const std::string before = scratch_.Snapshot();
  for (const HeldCase& c : kHeldCases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.held);
    ProgramOutcome o;
    {
      HeldOpenFile held(Utf16(Site() + c.held));
      held.ReleaseAfter(1000ms);
      o = Run({c.command, "site"});
    }
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    if (std::string(c.command) == "make-indexes") {
      EXPECT_NE(o.out.find(" (0 new, 0 replaced, "), std::string::npos) << o.out;
    } else if (std::string(c.command) == "make-search-file") {
      EXPECT_EQ(o.out.rfind("Already up to date: ", 0), 0u) << o.out;
    }
    EXPECT_TRUE(scratch_.Snapshot() == before) << "the site changed";
  }
}

// A page held for longer than the run waits ends the run with a message that names it and says
// why; the site is as it was.
TEST_F(CliWin32Test, APageHeldLongerFailsNamingItAndLeavesTheSiteAsItWas) {
  MakeSite();
  const std::string before = scratch_.Snapshot();
  for (const HeldCase& c : kHeldCases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.held);
    ProgramOutcome o;
    {
      HeldOpenFile held(Utf16(Site() + c.held));
      // Without the site's digest every page is opened: the one held too.
      o = Run({c.command, "--full", "site"});
    }
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(
        o.err.rfind("orvandex-cli: " + Site() + c.held + ": another program holds the file open (",
                    0),
        0u)
        << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_TRUE(scratch_.Snapshot() == before) << "the site changed";
  }
}

// Film pages under names that the path rules of Windows take for devices or cut short are read
// as any other by every command.
TEST_F(CliWin32Test, FilmPagesWhoseNamesThePathRulesWouldRewriteAreRead) {
  const std::u16string film_folder = scratch_.root() + u"site\\files\\";
  const std::vector<std::u16string> names = {u"aux.html", u"nul.htm", u"con.html",
                                             u"com1.htm", u"dot.",    u"blank "};
  for (const std::u16string& name : names) {
    const std::wstring path = L"\\\\?\\" + std::wstring(film_folder.begin(), film_folder.end()) +
                              std::wstring(name.begin(), name.end());
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << Utf8(name);
    const std::string page = PageBytes({TitleLine(u"фильм " + name), QualityLine(u"0")});
    DWORD written = 0;
    WriteFile(file, page.data(), static_cast<DWORD>(page.size()), &written, nullptr);
    CloseHandle(file);
  }
  ProgramOutcome o = Run({"make-indexes", "site"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find(" 8 films, "), std::string::npos) << o.out;
  o = Run({"make-search-file", "site"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find(": 7 films listed of 8 film pages, "), std::string::npos) << o.out;
  o = Run({"check", "site"});
  EXPECT_EQ(o.status, 0) << o.err;
  for (const std::u16string& name : names) FileSystem::Default().Remove(film_folder + name);
}

// A root folder in the long-path form, in the device namespace, with "/" or relative works for
// every command, and the program names it as it was given.
TEST_F(CliWin32Test, EveryFormOfTheRootFolderWorksForEveryCommand) {
  const std::string root = Utf8(scratch_.root());
  std::string slashed = root;
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  struct Case {
    std::string argument;
    std::string named;  // the site's folder as the program names it
  };
  const Case cases[] = {
      {"\\\\?\\" + root + "site", "\\\\?\\" + Site()},
      {"\\\\?\\" + root + "site\\", "\\\\?\\" + Site()},
      {"\\\\.\\" + root + "site", "\\\\.\\" + Site()},
      {slashed + "site", Site()},
      {"site", Site()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    std::filesystem::remove(scratch_.path() / "site" / "search.txt");
    ProgramOutcome o = Run({"make-indexes", c.argument});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.rfind("Navigation of " + c.named + ": ", 0), 0u) << o.out;
    o = Run({"make-search-file", c.argument});
    EXPECT_EQ(o.status, 0) << o.err;
    // The digest of the run before may spare the pages: how many were read is left open.
    EXPECT_EQ(o.out.rfind("Wrote " + c.named + "search.txt: 1 films listed of 2 film pages, ", 0),
              0u)
        << o.out;
    o = Run({"check", c.argument});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("2 film pages"), std::string::npos) << o.out;
    EXPECT_TRUE(scratch_.Exists("site/index.html"));
    EXPECT_TRUE(scratch_.Exists("site/indexes/ask.html"));
  }
}

// A root folder pasted with the quotes of Explorer's "Copy as path", what the command line's
// rules leave of "...\my site\" (the last quote stays), and one with trailing blanks all name
// the site; a quote can be part of no Windows name.
TEST_F(CliWin32Test, QuotedOrPastedRootFolderNamesTheSite) {
  scratch_.MakeFolder("my site/files");
  scratch_.MakeFolder("my site/indexes");
  scratch_.Write("my site/files/a.html", PageBytes({TitleLine(u"первый"), QualityLine(u"0")}));
  const std::string folder = Utf8(scratch_.root()) + "my site";
  const std::string arguments[] = {"\"" + folder + "\"", "\"" + folder + "\\\"", folder + "\"",
                                   folder + "  ", "\"my site\""};
  for (const std::string& argument : arguments) {
    SCOPED_TRACE(argument);
    std::filesystem::remove(scratch_.path() / "my site" / "search.txt");
    ProgramOutcome o = Run({"make-search-file", argument});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.rfind("Wrote " + folder + "\\search.txt: 1 films listed of 1 film pages, ", 0),
              0u)
        << o.out;
    o = Run({"make-indexes", argument});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.rfind("Navigation of " + folder + "\\: ", 0), 0u) << o.out;
    o = Run({"check", argument});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("1 film page, "), std::string::npos) << o.out;
  }
  EXPECT_FALSE(std::filesystem::exists(scratch_.path() / "search.txt"));
}

// Into a file, every line that the program writes, on either stream, ends with CR LF, as Windows
// programs write text.
TEST_F(CliWin32Test, RedirectedOutputEndsItsLinesWithCrLf) {
  struct Case {
    std::vector<std::string> words;
    std::string out_start;  // of the first line
    std::string err_start;
  };
  const Case cases[] = {
      {{"make-search-file", "site"}, "Wrote " + Site() + "search.txt: ", ""},
      {{"check", "site"}, "a.html: no-director: ", ""},
      {{"check", "site", "--format", "json"}, "{", ""},
      {{"check", "missing"}, "", "orvandex-cli: "},
      {{"--help"}, "Builds the navigation", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0] + " " + c.words.back());
    {
      ChildProcess run(ORVANDEX_CLI_PATH, c.words, scratch_.path(), kFixedDate,
                       scratch_.path() / "out.txt", scratch_.path() / "err.txt");
      run.Wait();
    }
    const std::pair<const char*, std::string> streams[] = {{"out.txt", c.out_start},
                                                           {"err.txt", c.err_start}};
    for (const auto& [file, start] : streams) {
      const std::string bytes = scratch_.Read(file);
      EXPECT_EQ(bytes.rfind(start, 0), 0u) << file << ": " << bytes;
      if (start.empty()) continue;
      EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << file;
      for (size_t k = bytes.find('\n'); k != std::string::npos; k = bytes.find('\n', k + 1)) {
        ASSERT_TRUE(k > 0 && bytes[k - 1] == '\r') << file << " at " << k << ": " << bytes;
      }
    }
  }
}

// A console of the test's own, whose code page the programs it starts share.
class OwnConsole {
 public:
  OwnConsole()
      : out_(GetStdHandle(STD_OUTPUT_HANDLE)),
        err_(GetStdHandle(STD_ERROR_HANDLE)),
        in_(GetStdHandle(STD_INPUT_HANDLE)) {
    FreeConsole();
    made_ = AllocConsole() != 0;
  }
  ~OwnConsole() {
    FreeConsole();
    SetStdHandle(STD_OUTPUT_HANDLE, out_);
    SetStdHandle(STD_ERROR_HANDLE, err_);
    SetStdHandle(STD_INPUT_HANDLE, in_);
  }
  OwnConsole(const OwnConsole&) = delete;
  OwnConsole& operator=(const OwnConsole&) = delete;

  bool made() const { return made_; }

 private:
  HANDLE out_;
  HANDLE err_;
  HANDLE in_;
  bool made_ = false;
};

// Into a file or a pipe, a program with a console writes in the console's output code page, as
// PowerShell and cmd.exe read it; characters that the code page lacks come out as "?".
TEST_F(CliWin32Test, RedirectedOutputIsInTheConsolesCodePage) {
  scratch_.MakeFolder("Кино/files");
  scratch_.Write("Кино/files/a.html", PageBytes({TitleLine(u"первый"), QualityLine(u"0")}));
  struct Case {
    UINT code_page;
    const char* folder;  // "Кино" in that code page
  };
  const Case cases[] = {
      {866, "\x8A\xA8\xAD\xAE"},
      {1251, "\xCA\xE8\xED\xEE"},
      {65001, "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE"},
      {437, "????"},
  };
  OwnConsole console;
  if (!console.made() || !SetConsoleOutputCP(CP_UTF8)) {
    GTEST_SKIP() << "no console of the test's own (under Wine it needs an X display)";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_page);
    ASSERT_TRUE(SetConsoleOutputCP(c.code_page)) << GetLastError();
    std::filesystem::remove(scratch_.path() / u8"Кино" / "search.txt");
    const ProgramOutcome o = Run({"make-search-file", "Кино"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.rfind("Wrote " + Utf8(scratch_.root()) + c.folder +
                              "\\search.txt: 1 films listed of 1 film pages, ",
                          0),
              0u)
        << o.out;
  }
}

// The JSON report is ASCII, every other character a "\uXXXX" escape: the same bytes under every
// code page of the console, valid UTF-8 and lossless even where the code page lacks the
// characters (437), while the text report follows the code page.
TEST_F(CliWin32Test, JsonReportIsTheSameAsciiUnderEveryCodePage) {
  scratch_.MakeFolder("Кино/files");
  scratch_.Write("Кино/files/фильм.html", PageBytes({TitleLine(u"первый"), QualityLine(u"0")}));
  OwnConsole console;
  if (!console.made() || !SetConsoleOutputCP(CP_UTF8)) {
    GTEST_SKIP() << "no console of the test's own (under Wine it needs an X display)";
  }
  for (const UINT code_page : {437u, 866u, 65001u}) {
    SCOPED_TRACE(code_page);
    ASSERT_TRUE(SetConsoleOutputCP(code_page)) << GetLastError();
    {
      ChildProcess run(ORVANDEX_CLI_PATH, {"check", "--format", "json", "Кино"}, scratch_.path(),
                       kFixedDate, scratch_.path() / "out.txt", scratch_.path() / "err.txt");
      EXPECT_EQ(run.Wait(), 0) << scratch_.Read("err.txt");
    }
    const std::string json = scratch_.Read("out.txt");
    EXPECT_TRUE(std::all_of(json.begin(), json.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x80;
    })) << json;
    EXPECT_NE(json.find("\"file\": \"\\u0444\\u0438\\u043b\\u044c\\u043c.html\",\r\n"),
              std::string::npos)
        << json;
    EXPECT_EQ(nlohmann::json::parse(json)["findings"][0]["file"], "фильм.html");
  }
}

// Standard output into a pipe whose reader has gone (a script that stopped reading): the
// command fails with status 1 and one line naming standard output. A film page is held open
// while the reader goes, so that the command cannot reach its output before.
TEST_F(CliWin32Test, OutputIntoAPipeWithoutReaderFailsTheCommand) {
  MakeSite();
  const std::wstring pipe =
      L"\\\\.\\pipe\\orvandex-cli-test-" + std::to_wstring(GetCurrentProcessId());
  for (const char* command : {"check", "make-search-file", "make-indexes"}) {
    SCOPED_TRACE(command);
    const HANDLE reader = CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_INBOUND,
                                           PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE) << GetLastError();
    std::optional<HeldOpenFile> held(std::in_place, Utf16(Site() + "files\\a.html"));
    ChildProcess run(ORVANDEX_CLI_PATH, {command, "site"}, scratch_.path(), kFixedDate,
                     std::filesystem::path(pipe), scratch_.path() / "err.txt");
    DisconnectNamedPipe(reader);
    CloseHandle(reader);
    held.reset();
    EXPECT_EQ(run.Wait(), 1);
    const std::string err = scratch_.Read("err.txt");
    EXPECT_EQ(err.rfind("orvandex-cli: standard output: ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  }
}

}  // namespace
}  // namespace orvandex
