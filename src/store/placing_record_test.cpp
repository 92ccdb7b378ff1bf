/*
 * Checks the text form of a placing record and the finishing of a placing that a run left halfway.
 * Entries go through PlacingRecordText to text, and ParsePlacingRecord gives them back or throws
 * an Error with the reason. The finishing tests lay out a site in a temporary folder, write the
 * record once the pages are there, and call FinishInterruptedPlacing; then they look at its count,
 * the files left and PlacingPending, which must turn false. OutputPages carries the limits a
 * record is held to: which targets a run writes, and how many.
 */
#include "store/placing_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codec.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "test_support/temp_folder.h"
#include "test_support/test_output_pages.h"

namespace orvandex {
namespace {

using test_support::TempFolder;
using test_support::TestOutputPages;

// A page in the index folder, as a path relative to the root in the platform's form.
std::u16string InIndexes(std::u16string_view name) {
  return SystemRelativeName(u"indexes\\") + std::u16string(name);
}

TEST(PlacingRecordTest, TextListsEveryEntryBetweenItsFirstAndLastLine) {
  // The entries cover a target in the root and one a folder down. Sizes are decimal; the hash is
  // lower-case hexadecimal without leading zeros, so the second entry's 0 becomes a single "0".
  const std::vector<PlacingEntry> entries = {
      {u"index.html", u".orvandex-7-0-55.tmp", u".orvandex-7-0-550.tmp", 12, 0xABCDEF0123456789},
      {u"indexes/ask.html", u"indexes/.orvandex-7-1-9.tmp", u"indexes/.orvandex-7-1-90.tmp", 0, 0},
  };
  const std::string text = PlacingRecordText(entries);
  EXPECT_EQ(text,
            "orvandex placing record 2\n"
            "2\n"
            "index.html\t.orvandex-7-0-55.tmp\t.orvandex-7-0-550.tmp\t12\tabcdef0123456789\n"
            "indexes/ask.html\tindexes/.orvandex-7-1-9.tmp\tindexes/.orvandex-7-1-90.tmp\t0\t0\n"
            "end\n");
  EXPECT_EQ(ParsePlacingRecord(text, u"/site/.orvandex.placing", TestOutputPages()), entries);
}

TEST(PlacingRecordTest, RecordThatIsNoCompleteRecordOfThePlacingIsRefused) {
  const std::string first = "orvandex placing record 2\n";
  const std::string line = "index.html\t.orvandex-7-0-55.tmp\t.orvandex-7-0-550.tmp\t1\tff\n";
  // Wraps an entry in the right first line, count and last line, so that a refusal can only come
  // from the entry itself.
  const auto one_line = [&](const char* entry) { return first + "1\n" + entry + "\nend\n"; };
  struct Case {
    const char* what;
    std::string text;
    const char* why;  // as the message says it
  };
  // Apart from the empty text, each case departs from a good record in one respect, so the
  // expected reason shows which check caught it.
  const Case cases[] = {
      {"empty", "", "no first line"},
      {"the form of an earlier version, with another hash",
       "orvandex placing record 1\n1\n" + line + "end\n", "no first line"},
      {"no count", first + line + "end\n", "no count of pages"},
      {"fewer lines than counted", first + "2\n" + line + "end\n", "a line is short"},
      {"no last line", first + "1\n" + line, "no last line"},
      {"something after the last line", first + "1\n" + line + "end\nx\n", "no last line"},
      {"a field missing", one_line("index.html\t.orvandex-7-0-55.tmp\t1\tff"), "a line is short"},
      {"a size that is no number",
       one_line("index.html\t.orvandex-7-0-55.tmp\t.orvandex-7-0-550.tmp\tx\tff"),
       "a size or hash is no number"},
      {"a target above the root",
       one_line("../index.html\t.orvandex-7-0-55.tmp\t.orvandex-7-0-550.tmp\t1\tff"),
       "a line names a file that no run places"},
      {"a target two folders down",
       one_line("a/b/c.html\ta/b/.orvandex-7-0-55.tmp\ta/b/.orvandex-7-0-550.tmp\t1\tff"),
       "a line names a file that no run places"},
      {"an absolute target",
       one_line("/etc/passwd\t.orvandex-7-0-55.tmp\t.orvandex-7-0-550.tmp\t1\tff"),
       "a line names a file that no run places"},
      {"a staged file that is no temporary file",
       one_line("index.html\tfiles/film.html\t.orvandex-7-0-550.tmp\t1\tff"),
       "a line names a file that no run places"},
      {"a staged file in another folder",
       one_line("index.html\tindexes/.orvandex-7-0-55.tmp\t.orvandex-7-0-550.tmp\t1\tff"),
       "a line names a file that no run places"},
  };
  for (const Case& c : cases) {
    try {
      ParsePlacingRecord(c.text, u"/site/.orvandex.placing", TestOutputPages());
      ADD_FAILURE() << c.what << ": taken as a record";
    } catch (const Error& e) {
      // rfind from position 0 can match only at the start, so the message must begin with the
      // record's path and the reason; what follows the closing parenthesis is left open.
      EXPECT_EQ(std::string(e.what()).rfind(
                    "/site/.orvandex.placing: the record of an unfinished placing is damaged (" +
                        std::string(c.why) + ")",
                    0),
                0u)
          << c.what << ": " << e.what();
    }
  }
}

// The record is checked against the site's pages before anything is kept: neither a target
// that no run writes nor more entries than a site has are taken, whatever the record's form.
TEST(PlacingRecordTest, RecordBeyondTheSitesPagesIsRefused) {
  // Limits tight enough to exceed with a short record: index.html is the only target, and 2 is the
  // most pages.
  const OutputPages two_pages{[](std::u16string_view target) { return target == u"index.html"; },
                              2};
  const std::string first = "orvandex placing record 2\n";
  const std::string line = "index.html\t.orvandex-7-0-55.tmp\t.orvandex-7-0-550.tmp\t1\tff\n";
  // Both texts are well formed. The first counts 3 lines that each name an accepted target, so the
  // limit of 2 is what refuses it; the second keeps its staged file and backup in the target's own
  // folder, so its target is what is refused.
  const struct {
    const char* what;
    std::string text;
    const char* why;
  } cases[] = {
      {"more entries than the site has", first + "3\n" + line + line + line + "end\n",
       "more pages than a site has"},
      {"a target that no run writes",
       first +
           "1\nfiles/a.html\tfiles/.orvandex-7-0-55.tmp\tfiles/.orvandex-7-0-550.tmp\t1\tff\nend\n",
       "a line names a file that no run places"},
  };
  for (const auto& c : cases) {
    try {
      ParsePlacingRecord(c.text, u"/site/.orvandex.placing", two_pages);
      ADD_FAILURE() << c.what << ": taken as a record";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("damaged (") + c.why + ")"),
                std::string::npos)
          << c.what << ": " << e.what();
    }
  }
  // The same limits let a record of one index.html through, so the refusals above come from what
  // the cases changed.
  EXPECT_EQ(
      ParsePlacingRecord(first + "1\n" + line + "end\n", u"/site/.orvandex.placing", two_pages)
          .size(),
      1u);
}

// Each state in which a run can leave one page of its placing, and what finishing makes of it:
// the new page in place, and neither the staged file nor the backup left.
TEST(PlacingRecordTest, FinishingPutsEveryNewPageInPlaceWhateverStateItWasLeftIn) {
  // What each of the page's three names holds when the run stopped; with nullptr no file of that
  // name is made.
  struct Case {
    const char* state;
    const char* target;  // nullptr: none
    const char* staged;
    const char* backup;
  };
  // Both texts are 8 bytes long, so the size cannot tell an old page under the staged name from
  // the new one; the hash has to.
  const char* kNew = "new page";
  const char* kOld = "old page";
  const Case cases[] = {
      {"not placed yet", kOld, kNew, nullptr},
      {"not placed yet, no old page", nullptr, kNew, nullptr},
      {"placed, the old page exchanged into the staged name", kNew, kOld, nullptr},
      {"placed, the old page in the backup", kNew, nullptr, kOld},
      {"placed where there was no old page", kNew, nullptr, nullptr},
      {"the old page in the backup and the new one not moved", nullptr, kNew, kOld},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    TempFolder site;
    site.MakeFolder("indexes");
    const std::u16string target = InIndexes(u"ask.html");
    const std::u16string staged = InIndexes(u".orvandex-1-2-3.tmp");
    const std::u16string backup = InIndexes(u".orvandex-1-2-30.tmp");
    const auto write = [&](const std::u16string& relative, const char* bytes) {
      if (bytes != nullptr) site.Write(Utf8(relative), bytes);
    };
    write(target, c.target);
    write(staged, c.staged);
    write(backup, c.backup);
    const std::string new_page = kNew;
    WritePlacingRecord(
        FileSystem::Default(), site.root(),
        PlacingRecordText({{target, staged, backup, new_page.size(), ContentHash(new_page)}}));
    EXPECT_TRUE(PlacingPending(FileSystem::Default(), site.root()));

    // Compares the pointers, not the text, which works because the cases take their strings from
    // kNew and kOld. Finishing has a page to move only where the staged name still holds the new
    // one; in the other states it clears up and counts 0.
    const bool places = c.staged == kNew;
    EXPECT_EQ(FinishInterruptedPlacing(FileSystem::Default(), site.root(), TestOutputPages()),
              places ? 1 : 0);
    // The listing holds the page and no temporary name, so a staged old page or a backup must be
    // gone too.
    EXPECT_EQ(site.Snapshot(), "indexes/\nindexes/ask.html = new page\n");
    EXPECT_FALSE(PlacingPending(FileSystem::Default(), site.root()));
  }
}

// A page longer than the pieces in which the staged file is read: only a file of exactly its
// bytes is taken for the new page, whatever the other one differs in.
TEST(PlacingRecordTest, FinishingTellsALongNewPageFromAnOldOneWhereverTheyDiffer) {
  // Every 97th byte becomes a letter that depends on its position (0 gives 'a', and 97 gives 't',
  // since 97 % 26 is 19), so that stretches of the page are not all alike.
  std::string new_page(200'003, 'x');
  for (size_t k = 0; k < new_page.size(); k += 97) new_page[k] = static_cast<char>('a' + k % 26);
  std::string last_byte_differs = new_page;
  last_byte_differs.back() = '!';
  std::string one_piece_differs = new_page;
  // Byte 65541 lies past the first 64 KiB, so the comparison must go beyond the start of the file
  // to find the difference.
  one_piece_differs[64 * 1024 + 5] = '!';
  struct Case {
    const char* staged_holds;
    std::string staged;
    bool placed;
  };
  const Case cases[] = {
      {"the new page", new_page, true},
      {"a page of its size whose last byte differs", last_byte_differs, false},
      {"a page of its size whose second piece differs", one_piece_differs, false},
      {"the new page and one more byte", new_page + 'x', false},
      {"the new page without its last byte", new_page.substr(0, new_page.size() - 1), false},
      {"nothing", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.staged_holds);
    TempFolder site;
    // Where the staged file holds no new page, the new page is in place already.
    site.Write("index.html", c.placed ? "old page" : new_page);
    site.Write(".orvandex-1-2-3.tmp", c.staged);
    WritePlacingRecord(
        FileSystem::Default(), site.root(),
        PlacingRecordText({{u"index.html", u".orvandex-1-2-3.tmp", u".orvandex-1-2-30.tmp",
                            new_page.size(), ContentHash(new_page)}}));
    EXPECT_EQ(FinishInterruptedPlacing(FileSystem::Default(), site.root(), TestOutputPages()),
              c.placed ? 1 : 0);
    // Compared inside EXPECT_TRUE, so a failure does not print two pages of 200,003 bytes.
    EXPECT_TRUE(site.Read("index.html") == new_page);
    EXPECT_FALSE(site.Exists(".orvandex-1-2-3.tmp"));
    EXPECT_FALSE(PlacingPending(FileSystem::Default(), site.root()));
  }
}

TEST(PlacingRecordTest, SiteWithoutRecordHasNothingToFinish) {
  TempFolder site;
  site.Write("index.html", "page");
  EXPECT_FALSE(PlacingPending(FileSystem::Default(), site.root()));
  // Finishing may be called without asking PlacingPending first: with no record it returns 0 and
  // leaves the page as it was.
  EXPECT_EQ(FinishInterruptedPlacing(FileSystem::Default(), site.root(), TestOutputPages()), 0);
  EXPECT_EQ(site.Snapshot(), "index.html = page\n");
}

}  // namespace
}  // namespace orvandex
