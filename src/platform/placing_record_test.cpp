/*
 * Tests the written record of a placing, from its text to the recovery that reads it. The first
 * tests work on strings alone: entries become text and come back equal, and damaged text is
 * refused with an error that begins with the record's path. The next ones build a site in a
 * temporary folder, with or without a record, and check the count that finishing returns and what
 * remains on disk. The last compares content hashes, which a record keeps beside the size of the
 * new page.
 */
#include "platform/placing_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codec.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::TempFolder;

// A page in the index folder, as a path relative to the root in the platform's form.
std::u16string InIndexes(std::u16string_view name) {
  // Only the folder part is converted; the name is appended as it stands, so it must be a bare
  // file name.
  return SystemRelativeName(u"indexes\\") + std::u16string(name);
}

// Sizes are written in decimal and hashes in lower-case hexadecimal without padding, so a hash of
// 0 becomes a single "0".
TEST(PlacingRecordTest, TextListsEveryEntryBetweenItsFirstAndLastLine) {
  const std::vector<PlacingEntry> entries = {
      {u"index.html", u".orvandex-7-0-55.tmp", u".orvandex-7-0-550.tmp", 12, 0xABCDEF0123456789},
      {u"indexes/ask.html", u"indexes/.orvandex-7-1-9.tmp", u"indexes/.orvandex-7-1-90.tmp", 0, 0},
  };
  const std::string text = PlacingRecordText(entries);
  EXPECT_EQ(text,
            "orvandex placing record 1\n"
            "2\n"
            "index.html\t.orvandex-7-0-55.tmp\t.orvandex-7-0-550.tmp\t12\tabcdef0123456789\n"
            "indexes/ask.html\tindexes/.orvandex-7-1-9.tmp\tindexes/.orvandex-7-1-90.tmp\t0\t0\n"
            "end\n");
  EXPECT_EQ(ParsePlacingRecord(text, u"/site/.orvandex.placing"), entries);
}

TEST(PlacingRecordTest, RecordThatIsNoCompleteRecordOfThePlacingIsRefused) {
  // A well-formed entry, so that the cases built from it can be refused only for the lines around
  // it.
  const std::string line = "index.html\t.orvandex-7-0-55.tmp\t.orvandex-7-0-550.tmp\t1\tff\n";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"another first line", "orvandex placing record 2\n1\n" + line + "end\n"},
      {"no count", "orvandex placing record 1\n" + line + "end\n"},
      {"fewer lines than counted", "orvandex placing record 1\n2\n" + line + "end\n"},
      {"no last line", "orvandex placing record 1\n1\n" + line},
      {"something after the last line", "orvandex placing record 1\n1\n" + line + "end\nx\n"},
      {"a field missing",
       "orvandex placing record 1\n1\nindex.html\t.orvandex-7-0-55.tmp\t1\tff\nend\n"},
      {"a size that is no number",
       "orvandex placing record "
       "1\n1\nindex.html\t.orvandex-7-0-55.tmp\t.orvandex-7-0-550.tmp\tx\tff\nend\n"},
      {"a target above the root",
       "orvandex placing record "
       "1\n1\n../index.html\t.orvandex-7-0-55.tmp\t.orvandex-7-0-550.tmp\t1\tff\nend\n"},
      {"a target two folders down",
       "orvandex placing record "
       "1\n1\na/b/c.html\ta/b/.orvandex-7-0-55.tmp\ta/b/.orvandex-7-0-550.tmp\t1\tff\nend\n"},
      {"an absolute target",
       "orvandex placing record "
       "1\n1\n/etc/passwd\t.orvandex-7-0-55.tmp\t.orvandex-7-0-550.tmp\t1\tff\nend\n"},
      {"a staged file that is no temporary file",
       "orvandex placing record "
       "1\n1\nindex.html\tfiles/film.html\t.orvandex-7-0-550.tmp\t1\tff\nend\n"},
      {"a staged file in another folder",
       "orvandex placing record "
       "1\n1\nindex.html\tindexes/.orvandex-7-0-55.tmp\t.orvandex-7-0-550.tmp\t1\tff\nend\n"},
  };
  for (const Case& c : cases) {
    try {
      ParsePlacingRecord(c.text, u"/site/.orvandex.placing");
      // This does not throw, so the loop goes on to the remaining cases.
      ADD_FAILURE() << c.what << ": taken as a record";
    } catch (const Error& e) {
      // With start position 0, rfind matches only at the beginning and gives npos otherwise.
      EXPECT_EQ(std::string(e.what()).rfind(
                    "/site/.orvandex.placing: the record of an unfinished placing is damaged", 0),
                0u)
          << c.what << ": " << e.what();
    }
  }
}

// Each state in which a run can leave one page of its placing, and what finishing makes of it:
// the new page in place, and neither the staged file nor the backup left.
TEST(PlacingRecordTest, FinishingPutsEveryNewPageInPlaceWhateverStateItWasLeftIn) {
  struct Case {
    const char* state;
    const char* target;  // nullptr: none
    const char* staged;
    const char* backup;
  };
  // The cases must use these two pointers and not repeat the text, because the staged page is
  // compared with kNew by address below. Both texts are 8 bytes long, so the size in the record
  // fits either page and only the hash distinguishes them.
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
    // A null pointer leaves the file absent, which is a different state from an empty file.
    const auto write = [&](const std::u16string& relative, const char* bytes) {
      if (bytes != nullptr) site.Write(Utf8(relative), bytes);
    };
    write(target, c.target);
    write(staged, c.staged);
    write(backup, c.backup);
    const std::string new_page = kNew;
    // The size and hash are those of the new page in every state, even where the staged name holds
    // the old one.
    WritePlacingRecord(
        FileSystem::Default(), site.root(),
        PlacingRecordText({{target, staged, backup, new_page.size(), ContentHash(new_page)}}));
    EXPECT_TRUE(PlacingPending(FileSystem::Default(), site.root()));

    // Finishing counts the pages it moves itself: 1 where the staged file is still the new page, 0
    // where the target already held it and only leftovers had to go.
    const bool places = c.staged == kNew;
    EXPECT_EQ(FinishInterruptedPlacing(FileSystem::Default(), site.root()), places ? 1 : 0);
    EXPECT_EQ(site.Snapshot(), "indexes/\nindexes/ask.html = new page\n");
    EXPECT_FALSE(PlacingPending(FileSystem::Default(), site.root()));
  }
}

// Finishing without a record returns 0 and does not throw.
TEST(PlacingRecordTest, SiteWithoutRecordHasNothingToFinish) {
  TempFolder site;
  site.Write("index.html", "page");
  EXPECT_FALSE(PlacingPending(FileSystem::Default(), site.root()));
  EXPECT_EQ(FinishInterruptedPlacing(FileSystem::Default(), site.root()), 0);
  EXPECT_EQ(site.Snapshot(), "index.html = page\n");
}

TEST(PlacingRecordTest, HashTellsPagesOfTheSameSizeApart) {
  EXPECT_EQ(ContentHash("12.03.2006"), ContentHash("12.03.2006"));
  EXPECT_NE(ContentHash("12.03.2006"), ContentHash("13.03.2006"));
  // These differ only in the ninth byte, which a hash of whole 8-byte blocks alone would miss.
  EXPECT_NE(ContentHash("12345678a"), ContentHash("12345678b"));
  // The length is given explicitly because a "\0" literal read as a C string would be empty too.
  EXPECT_NE(ContentHash(""), ContentHash(std::string(1, '\0')));
}

}  // namespace
}  // namespace orvandex
