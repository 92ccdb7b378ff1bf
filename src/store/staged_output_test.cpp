/*
 * Runs staged output against a real temporary folder holding three old pages and checks what the
 * folder contains before, during and after a commit. Pages are created and written through
 * StagedOutput, and the tests then commit, destroy the object without committing, or make a file
 * operation fail on the way. Failures come from a file system that injects faults, or from
 * subclasses that override PutInPlace() to look at the placing record or to stop a replacement
 * half-way. Where a placing is left unfinished, FinishInterruptedPlacing() plays the part of the
 * next run. Several tests keep the StagedOutput in an inner block, because its destructor removes
 * temporary files and the folder has to be compared after that.
 */
#include "store/staged_output.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codec.h"
#include "platform/error.h"
#include "store/placing_record.h"
#include "test_support/faulty_file_system.h"
#include "test_support/temp_folder.h"
#include "test_support/test_output_pages.h"

namespace orvandex {
namespace {

using test_support::FaultyFileSystem;
using test_support::TempFolder;
using test_support::TestOutputPages;
using Fault = FaultyFileSystem::Fault;

// Each test starts with a, b and c holding short old texts without a line end, so a page written
// with WriteLine() differs from its old file and has to be placed.
class StagedOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.MakeFolder("indexes");
    temp_.Write("indexes/a.html", "old a");
    temp_.Write("indexes/b.html", "old b");
    temp_.Write("indexes/c.html", "old c");
    before_ = temp_.Snapshot();
  }
  // The path starts with temp_.root() because WriteRecord() refuses a target outside the root
  // folder given to StagedOutput.
  std::u16string Target(char16_t letter) const {
    return temp_.root() + u"indexes/" + letter + u".html";
  }
  // Writes the three pages a, b, c with `lines` lines each.
  void WritePages(StagedOutput& output, int lines) {
    // The pages stay open, so their bytes are only in memory until Commit() closes them in the
    // order a, b, c. The tests that make one page fail count on that order.
    for (char16_t letter : {u'a', u'b', u'c'}) {
      OutputFile& file = output.Create(Target(letter));
      for (int i = 0; i < lines; ++i) file.WriteLine(u"Фильм");
    }
  }

  TempFolder temp_;
  // The folder as SetUp() left it; a run that fails or never commits has to bring it back to
  // exactly this.
  std::string before_;
  // The site once a, b and c of WritePages(output, 1) are all in place.
  const std::string kEveryPageNew =
      "indexes/\n"
      "indexes/a.html = \xD4\xE8\xEB\xFC\xEC\r\n\n"
      "indexes/b.html = \xD4\xE8\xEB\xFC\xEC\r\n\n"
      "indexes/c.html = \xD4\xE8\xEB\xFC\xEC\r\n\n";
};

TEST_F(StagedOutputTest, CommitReplacesTheFiles) {
  FileSystem& files = FileSystem::Default();
  StagedOutput output(files, temp_.root());
  OutputFile& a = output.Create(Target(u'a'));
  a.WriteLine(u"<html>");
  // One line can be gathered from several Write() calls; only EndLine() adds the CR LF.
  a.Write(u"Ёж ");
  a.Write(u"№1");
  a.EndLine();
  a.WriteLine(u"");
  // Neither character exists in Windows-1251, so each becomes a decimal reference: U+4E2D is 20013
  // and U+1F600 is 128512. The second takes two UTF-16 units but must give one reference, not two.
  a.WriteLine(u"\u4E2D\U0001F600");
  OutputFile& b = output.Create(Target(u'b'));
  b.WriteLine(u"Фильм");
  b.Close();  // closed early, still staged
  EXPECT_EQ(output.file_count(), 2);
  // Nothing is replaced before the commit.
  EXPECT_EQ(temp_.Read("indexes/a.html"), "old a");
  // The new bytes of b are in a temporary file by now, while those of a are still in memory.
  EXPECT_EQ(temp_.Read("indexes/b.html"), "old b");

  output.Commit();
  // The literal is split after \xB9 because a hex escape takes every hex digit that follows, and
  // the 1 would become part of it.
  EXPECT_EQ(temp_.Read("indexes/a.html"),
            "<html>\r\n\xA8\xE6 \xB9"
            "1\r\n\r\n&#20013;&#128512;\r\n");
  EXPECT_EQ(temp_.Read("indexes/b.html"), "\xD4\xE8\xEB\xFC\xEC\r\n");
  EXPECT_EQ(temp_.Snapshot(),
            "indexes/\n"
            "indexes/a.html = <html>\r\n\xA8\xE6 \xB9"
            "1\r\n\r\n"
            "&#20013;&#128512;\r\n\n"
            "indexes/b.html = \xD4\xE8\xEB\xFC\xEC\r\n\n"
            "indexes/c.html = old c\n");
}

TEST_F(StagedOutputTest, FileThatHoldsTheBytesAlreadyIsLeftAlone) {
  StagedOutput output(FileSystem::Default(), temp_.root());
  output.Create(Target(u'a')).Write(u"old a");          // the same bytes
  output.Create(Target(u'b')).Write(u"old b, longer");  // other bytes
  output.Create(Target(u'd')).Write(u"new d");          // no such file yet
  OutputFile& c = output.Create(Target(u'c'));
  c.Write(u"old c");
  // Closing compares c with its target at once. The pages a, b and d are still open, so a
  // temporary file in the folder could only come from c.
  c.Close();
  // A file left alone has no temporary file meanwhile.
  EXPECT_EQ(temp_.Snapshot(), before_);
  const CommitCounts counts = output.Commit();
  // These are a, found equal when Commit() closed it, and c, found equal when it was closed early.
  EXPECT_EQ(counts.unchanged, 2);
  EXPECT_EQ(counts.replaced, 1);
  EXPECT_EQ(counts.new_files, 1);
  EXPECT_EQ(temp_.Snapshot(),
            "indexes/\n"
            "indexes/a.html = old a\n"
            "indexes/b.html = old b, longer\n"
            "indexes/c.html = old c\n"
            "indexes/d.html = new d\n");
}

TEST_F(StagedOutputTest, CommitCreatesNewFilesAndWritesEmptyOnes) {
  StagedOutput output(FileSystem::Default(), temp_.root());
  output.Create(temp_.root() + u"index.html").WriteLine(u"x");
  // Nothing is written to this page. Its zero bytes still differ from the old text, so it is
  // staged and replaces the old file with an empty one.
  output.Create(Target(u'a'));
  output.Commit();
  EXPECT_EQ(temp_.Read("index.html"), "x\r\n");
  EXPECT_EQ(temp_.Read("indexes/a.html"), "");
}

TEST_F(StagedOutputTest, LargeFilesArriveWhole) {
  std::string expected;
  {
    StagedOutput output(FileSystem::Default(), temp_.root());
    OutputFile& a = output.Create(Target(u'a'));
    // Each line takes 10 bytes: six letters, a space, a digit and CR LF, 300,000 bytes in all. The
    // changing digit makes neighbouring lines differ, so a lost or swapped line shows.
    for (int i = 0; i < 30000; ++i) {
      a.WriteLine(u"Строка " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
      expected +=
          "\xD1\xF2\xF0\xEE\xEA\xE0 " + std::string(1, static_cast<char>('0' + i % 10)) + "\r\n";
    }
    output.Commit();
  }
  EXPECT_EQ(temp_.Read("indexes/a.html"), expected);
}

TEST_F(StagedOutputTest, WithoutCommitNothingChanges) {
  for (bool closed : {false, true}) {  // still gathered, and written to temporary files
    {
      StagedOutput output(FileSystem::Default(), temp_.root());
      WritePages(output, 3);
      if (closed) {
        // Closing d and e stages two empty files, as neither target exists. The pages a, b and c
        // stay open, so the second pass covers both kinds at once.
        for (char16_t letter : {u'd', u'e'}) output.Create(Target(letter)).Close();
        EXPECT_NE(temp_.Snapshot(), before_) << "the temporary files are there meanwhile";
      }
    }
    EXPECT_EQ(temp_.Snapshot(), before_) << closed;
  }
}

TEST_F(StagedOutputTest, FailedWriteLeavesTheOldFiles) {
  // A small page fails when it is written out at the commit, a big one while it is written.
  for (int lines : {3, 20000}) {
    // Write() only gathers bytes, so with either size the disk is first written when Commit()
    // closes the pages. By then a is staged; b fails and removes its own temporary file, and
    // CloseAll() discards that of a before the Error goes on.
    FaultyFileSystem files(Fault::kWrite, u"b.html");
    {
      StagedOutput output(files, temp_.root());
      EXPECT_THROW(
          {
            WritePages(output, lines);
            output.Commit();
          },
          Error)
          << lines;
    }
    EXPECT_TRUE(files.fired());
    EXPECT_EQ(temp_.Snapshot(), before_) << lines;
  }
}

TEST_F(StagedOutputTest, FailedCreateLeavesTheOldFiles) {
  // The last page is the one that fails, so a and b already have temporary files that must go. No
  // record has been written yet, since that waits until every page is closed.
  FaultyFileSystem files(Fault::kCreate, u"c.html");
  {
    StagedOutput output(files, temp_.root());
    WritePages(output, 3);
    EXPECT_THROW(output.Commit(), Error);
  }
  EXPECT_TRUE(files.fired());
  EXPECT_EQ(temp_.Snapshot(), before_);
}

TEST_F(StagedOutputTest, FailedPlacingPutsBackEveryOldFile) {
  // b.html cannot take its place: a.html, already placed, gets its old content back, c.html is
  // never touched, and the new d.html, placed before the failure, is gone again.
  FaultyFileSystem files(Fault::kPlace, u"b.html");
  {
    StagedOutput output(files, temp_.root());
    // Created before a, b and c, so it is placed first. Putting back runs last first: a gets its
    // old file again, then d returns to its staged name, where Discard() removes it.
    output.Create(temp_.root() + u"indexes/d.html").WriteLine(u"new d");
    WritePages(output, 1);
    EXPECT_THROW(output.Commit(), Error);
  }
  EXPECT_TRUE(files.fired());
  EXPECT_EQ(temp_.Snapshot(), before_);
}

TEST_F(StagedOutputTest, CommitLeavesNoOldFileBehind) {
  StagedOutput output(FileSystem::Default(), temp_.root());
  WritePages(output, 1);
  output.Create(temp_.root() + u"indexes/d.html").WriteLine(u"new d");
  output.Commit();
  // Old files set aside during the placing would be listed here too if RemoveOldCopies() had
  // missed one.
  EXPECT_EQ(temp_.Snapshot(),
            "indexes/\n"
            "indexes/a.html = \xD4\xE8\xEB\xFC\xEC\r\n\n"
            "indexes/b.html = \xD4\xE8\xEB\xFC\xEC\r\n\n"
            "indexes/c.html = \xD4\xE8\xEB\xFC\xEC\r\n\n"
            "indexes/d.html = new d\r\n\n");
}

// A file system that reads the placing record when the first page takes its place.
class RecordAtFirstPlacing : public FaultyFileSystem {
 public:
  explicit RecordAtFirstPlacing(std::u16string root) : root_(std::move(root)) {}
  Placed PutInPlace(const std::u16string& from, const std::u16string& to,
                    const std::u16string& backup, std::u16string* old_file) override {
    const std::u16string record = root_ + std::u16string(kPlacingRecordName);
    // The record takes its own place through this call as well, before any page, so that call is
    // passed over. After the first page seen_ stops further reading, as one look is enough.
    if (to != record && !seen_) {
      seen_ = true;
      std::string text;
      char buffer[4096];
      std::unique_ptr<ReadableFile> file = OpenForReading(record);
      while (size_t got = file->Read(buffer, sizeof buffer)) text.append(buffer, got);
      entries_ = ParsePlacingRecord(text, record, TestOutputPages());
    }
    // The page is really placed once the record has been read, so the commit goes on as usual.
    return FaultyFileSystem::PutInPlace(from, to, backup, old_file);
  }
  const std::vector<PlacingEntry>& entries() const { return entries_; }

 private:
  std::u16string root_;
  bool seen_ = false;
  std::vector<PlacingEntry> entries_;
};

TEST_F(StagedOutputTest, RecordListsTheChangedFilesBeforeTheFirstIsPlacedAndGoesAfterTheLast) {
  RecordAtFirstPlacing files(temp_.root());
  StagedOutput output(files, temp_.root());
  output.Create(Target(u'a')).Write(u"old a");  // unchanged: not placed, not listed
  output.Create(Target(u'b')).Write(u"new b");
  output.Create(Target(u'd')).Write(u"new d");
  output.Commit();
  // An assertion that ends the test, because the lines below index both entries.
  ASSERT_EQ(files.entries().size(), 2u);
  const std::u16string root = temp_.root();
  // The record holds targets relative to the root folder, in creation order.
  EXPECT_EQ(root + files.entries()[0].target, Target(u'b'));
  EXPECT_EQ(root + files.entries()[1].target, Target(u'd'));
  EXPECT_EQ(files.entries()[0].size, 5u);
  EXPECT_EQ(files.entries()[0].hash, ContentHash("new b"));
  EXPECT_FALSE(temp_.Exists(".orvandex.placing"));
}

TEST_F(StagedOutputTest, UnchangedFilesAreNotPlacedAndNeedNoRecord) {
  FaultyFileSystem files;
  StagedOutput output(files, temp_.root());
  output.Create(Target(u'a')).Write(u"old a");
  output.Create(Target(u'b')).Write(u"old b");
  const CommitCounts counts = output.Commit();
  EXPECT_EQ(counts.unchanged, 2);
  // With nothing staged, Commit() skips the record and the placing altogether.
  EXPECT_EQ(files.calls(Fault::kCreate), 0);
  EXPECT_EQ(files.calls(Fault::kPlace), 0);
  EXPECT_EQ(temp_.Snapshot(), before_);
}

TEST_F(StagedOutputTest, PuttingBackThatFailsLeavesEveryFileAndTheRecordForTheNextRun) {
  // The record takes its place first; then a.html is placed, b.html fails, and putting a.html
  // back fails too.
  FaultyFileSystem files;
  // The placing calls come in this order: 1 the record, 2 a.html, 3 b.html, 4 a.html going back.
  // Calls 3 and 4 fail, and c.html is never tried.
  files.FailFrom(Fault::kPlace, 3, 2);
  {
    StagedOutput output(files, temp_.root());
    WritePages(output, 1);
    try {
      output.Commit();
      ADD_FAILURE() << "the commit did not fail";
    } catch (const Error& e) {
      // The message carries the failure of b.html, which stopped the placing; the later one, from
      // putting a.html back, only makes PutBack() return false.
      EXPECT_NE(std::string(e.what()).find("b.html: Permission denied (injected); the site is "
                                           "partly replaced: the next run of Orvandex on it "
                                           "completes the placing"),
                std::string::npos)
          << e.what();
    }
  }
  EXPECT_EQ(temp_.Read("indexes/a.html"), "\xD4\xE8\xEB\xFC\xEC\r\n");
  EXPECT_EQ(temp_.Read("indexes/b.html"), "old b");
  EXPECT_TRUE(PlacingPending(FileSystem::Default(), temp_.root()));

  // Two pages are left to place, b and c, since a already holds its new bytes. Their staged files
  // are still there because the failed commit set committed_, which keeps the destructor from
  // discarding them.
  EXPECT_EQ(FinishInterruptedPlacing(FileSystem::Default(), temp_.root(), TestOutputPages()), 2);
  EXPECT_EQ(temp_.Snapshot(), kEveryPageNew);
}

// A replace call that fails half-way, as the system's can: the old file has moved to the
// backup name, the target's name is empty, and the call reports a failure.
class HalfFailingPlace : public FaultyFileSystem {
 public:
  explicit HalfFailingPlace(std::u16string failing_target) : target_(std::move(failing_target)) {}
  Placed PutInPlace(const std::u16string& from, const std::u16string& to,
                    const std::u16string& backup, std::u16string* old_file) override {
    if (to == target_) {
      std::u16string unused;
      // Moves the old file from the target's name to the backup name. Nothing stands there, so the
      // further backup name is passed only because the call takes one.
      FaultyFileSystem::PutInPlace(to, backup, backup + u".unused", &unused);
      throw Error(Utf8(to) + ": Unable to move the replacement file (injected)");
    }
    return FaultyFileSystem::PutInPlace(from, to, backup, old_file);
  }

 private:
  std::u16string target_;
};

TEST_F(StagedOutputTest, ReplaceThatFailsHalfWayLeavesTheRecordAndNoPageIsLost) {
  // Putting a.html back succeeds here, yet the old b.html stands under its backup name.
  // KeptAside() sees it, so the record stays and nothing is discarded; otherwise b.html would be
  // missing with no record to complete it from.
  HalfFailingPlace files(Target(u'b'));
  {
    StagedOutput output(files, temp_.root());
    WritePages(output, 1);
    try {
      output.Commit();
      ADD_FAILURE() << "the commit did not fail";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("the site is partly replaced"), std::string::npos)
          << e.what();
    }
  }
  EXPECT_FALSE(temp_.Exists("indexes/b.html"));
  EXPECT_TRUE(PlacingPending(FileSystem::Default(), temp_.root()));
  FinishInterruptedPlacing(FileSystem::Default(), temp_.root(), TestOutputPages());
  EXPECT_EQ(temp_.Snapshot(), kEveryPageNew);
}

TEST_F(StagedOutputTest, SecondCommitDoesNothing) {
  StagedOutput output(FileSystem::Default(), temp_.root());
  output.Create(Target(u'a')).Write(u"new a");
  EXPECT_EQ(output.Commit().replaced, 1);
  // Changing the page between the two commits makes a repeated placing visible, as it would bring
  // back the text of the first.
  temp_.Write("indexes/a.html", "changed since");
  const CommitCounts again = output.Commit();
  EXPECT_EQ(again.new_files + again.replaced + again.unchanged, 0);
  EXPECT_EQ(temp_.Read("indexes/a.html"), "changed since");
}

}  // namespace
}  // namespace orvandex
