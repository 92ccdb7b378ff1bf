// The command line on POSIX with a placing record that the next run refuses: a symbolic link in
// the record's place (leading nowhere or to a file) or a damaged record. Each writing command
// ends at once with status 1 and the reason, touching nothing; check says that the record will
// be refused, and why, and not that a placing is pending.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/codec.h"
#include "store/placing_record.h"
#include "test_support/child_process.h"
#include "test_support/film_page.h"
#include "test_support/run_files.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::ProgramOutcome;
using test_support::RunProgram;
using test_support::TempFolder;

namespace fs = std::filesystem;

constexpr char kPending[] =
    "the next run of make-indexes or make-search-file completes the placing";

TEST(RefusedRecordPosixTest, RecordThatTheNextRunRefusesIsNamedAsSuch) {
  struct Case {
    const char* name;
    const char* link_to;  // the record is a symbolic link to this, or, when null, holds `text`
    const char* text;
    const char* reason;  // after the record's path
  };
  const Case cases[] = {
      {"a link that leads nowhere", "nowhere", nullptr,
       ": a symbolic link stands where the record of an unfinished placing goes; remove it to "
       "use the site"},
      {"a link to a record", "elsewhere.txt", nullptr,
       ": a symbolic link stands where the record of an unfinished placing goes; remove it to "
       "use the site"},
      {"a damaged record", nullptr, "orvandex placing record 2\n",
       ": the record of an unfinished placing is damaged (no count of pages); move it away to "
       "use the site"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder site;
    site.MakeFolder("files");
    site.MakeFolder("indexes");
    site.Write("files/a.html", test_support::PageBytes({test_support::TitleLine(u"первый")}));
    const fs::path record = site.path() / Utf8(kPlacingRecordName);
    if (c.link_to != nullptr) {
      site.Write("elsewhere.txt", PlacingRecordText({}));
      fs::create_symlink(site.path() / c.link_to, record);
    } else {
      site.Write(Utf8(kPlacingRecordName), c.text);
    }
    const std::string reason = Utf8(site.root() + std::u16string(kPlacingRecordName)) + c.reason;

    for (const char* command : {"make-indexes", "make-search-file"}) {
      const ProgramOutcome run =
          RunProgram(ORVANDEX_CLI_PATH, {command, Utf8(site.root())}, site.path());
      EXPECT_EQ(run.status, 1) << command;
      EXPECT_EQ(run.err, "orvandex-cli: " + reason + "\n") << command;
      // Nothing written, and of the run's own files only the record stays.
      EXPECT_FALSE(fs::exists(site.path() / "index.html")) << command;
      EXPECT_FALSE(fs::exists(site.path() / "search.txt")) << command;
      EXPECT_EQ(test_support::OwnFilesInSite(site), 1) << command;
    }
    const ProgramOutcome check =
        RunProgram(ORVANDEX_CLI_PATH, {"check", Utf8(site.root())}, site.path());
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_NE(check.out.find(" The next run of make-indexes or make-search-file refuses the "
                             "record of an interrupted placing and stops: " +
                             reason + ".\n"),
              std::string::npos)
        << check.out;
    EXPECT_EQ(check.out.find(kPending), std::string::npos) << check.out;
    EXPECT_TRUE(fs::is_symlink(record) || c.link_to == nullptr);
  }
}

}  // namespace
}  // namespace orvandex
