#include "catalog/page_line_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "catalog/film_page_rules.h"
#include "platform/codec.h"
#include "test_support/memory_file.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::MemoryFile;
using test_support::TempFolder;

const Collator& Root() {
  static const std::unique_ptr<Collator> collator = Collator::ForLocale("");
  return *collator;
}

LineKeep KeepHead(std::u16string_view, const Collator&) { return LineKeep::kHead; }
LineKeep KeepWhole(std::u16string_view, const Collator&) { return LineKeep::kWhole; }
LineKeep KeepToComma(std::u16string_view, const Collator&) { return LineKeep::kToFirstComma; }

struct ReadLine {
  size_t size;
  std::u16string kept;
  std::u16string last;  // the last min(size, 20) characters
};

std::vector<ReadLine> ReadAll(std::string_view bytes, LineKeepRule keep, size_t piece) {
  MemoryFile file(bytes, piece);
  PageLineReader reader(file, keep, Root(), /*chunk_size=*/7);
  std::vector<ReadLine> lines;
  while (const PageLine* line = reader.Next()) {
    lines.push_back({line->size(), std::u16string(line->kept()),
                     std::u16string(line->Last(std::min<size_t>(line->size(), 20)))});
  }
  return lines;
}

TEST(PageLineReaderTest, SplitsAtLineEnds) {
  struct Case {
    std::string bytes;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"\r\n", {u""}},
      {"\n", {u""}},
      {"one\r\ntwo\r\n", {u"one", u"two"}},
      {"one\ntwo\n", {u"one", u"two"}},
      {"one\r\ntwo", {u"one", u"two"}},  // the last line without an end
      {"a\rb\r\nc", {u"a\rb", u"c"}},    // a lone CR stays inside the line
      {"a\r", {u"a\r"}},
      {"a\r\r\nb", {u"a\r", u"b"}},
      {"\r\n\r\nx\r\n", {u"", u"", u"x"}},
      {"a\n\r\nb", {u"a", u"", u"b"}},
      {"\xC0\xFF\r\n", {u"Ая"}},  // Windows-1251
  };
  for (const Case& c : cases) {
    for (size_t piece : {1, 2, 3, 100}) {
      std::vector<std::u16string> got;
      for (const ReadLine& line : ReadAll(c.bytes, &KeepWhole, piece)) {
        EXPECT_EQ(line.kept.size(), line.size);
        got.push_back(line.kept);
      }
      EXPECT_EQ(got, c.lines) << &c - cases << " in pieces of " << piece;
    }
  }
}

TEST(PageLineReaderTest, KeepsWhatTheRuleAsksAndAlwaysTheLengthAndTheEnd) {
  const std::string head(35, 'h');
  const std::string long_line = head + "abc,def,ghi" + std::string(100, 'x') + "0123456789end";
  struct Case {
    const char* name;
    LineKeepRule keep;
    std::string line;
    std::u16string kept;
  };
  const Case cases[] = {
      {"head only", &KeepHead, long_line, Utf16(head)},
      {"whole", &KeepWhole, long_line, Utf16(long_line)},
      {"to the first comma", &KeepToComma, long_line, Utf16(head + "abc,")},
      // A comma from position 19 on inside the first characters ends the kept part there.
      {"comma in the head", &KeepToComma, std::string(20, 'g') + "," + std::string(40, 'y'),
       Utf16(std::string(20, 'g') + "," + std::string(14, 'y'))},
      {"no comma: whole", &KeepToComma, head + std::string(50, 'z'),
       Utf16(head + std::string(50, 'z'))},
      {"shorter than the head", &KeepHead, "short", u"short"},
      // The CR of the line end is the 35th byte: it is read with the head, and dropped.
      {"CR of the end in the head", &KeepHead, std::string(34, 's'), Utf16(std::string(34, 's'))},
      // The kept part ends just before the CR: the CR is not kept, and nothing else is dropped.
      {"head of the whole line", &KeepHead, std::string(35, 's'), Utf16(std::string(35, 's'))},
      {"comma as the last character", &KeepToComma, head + "abc,", Utf16(head + "abc,")},
  };
  for (const Case& c : cases) {
    for (size_t piece : {1, 5, 1000}) {
      const std::vector<ReadLine> lines = ReadAll(c.line + "\r\n", c.keep, piece);
      ASSERT_EQ(lines.size(), 1u) << c.name;
      const std::string& expected_line = c.line;
      EXPECT_EQ(lines[0].size, expected_line.size()) << c.name;
      EXPECT_EQ(lines[0].kept, c.kept) << c.name << " in pieces of " << piece;
      EXPECT_EQ(lines[0].last,
                Utf16(expected_line.substr(expected_line.size() -
                                           std::min<size_t>(20, expected_line.size()))))
          << c.name;
    }
  }
}

// A file that is no film page at all, as large as a film: a run reads it as a page, with no more
// room than its chunk and the fields it takes.
TEST(PageLineReaderTest, LargeFileIsReadWithTheReadersOwnRoomOnly) {
  TempFolder folder;
  folder.Write("video.avi", "");
  constexpr uintmax_t kSize = uintmax_t{256} << 20;
  std::filesystem::resize_file(folder.path() / "video.avi", kSize);  // sparse: no disk used
  // The same with lines: a long run of bytes that are no line of a page, then short lines.
  std::string mixed(3 << 20, 'x');
  for (size_t i = 1000; i < mixed.size(); i += 70000) mixed[i] = '\n';
  mixed += "\r\n<p>Тех.кач.: <font color=\"#800000\">D</font>\r\n";
  folder.Write("archive.zip", EncodeCp1251(Utf16(mixed)));

  for (const char* name : {"video.avi", "archive.zip"}) {
    std::unique_ptr<ReadableFile> file =
        FileSystem::Default().OpenForReading(folder.root() + Utf16(name));
    PageLineReader reader(*file, &FilmPageLineKeep, Root());
    const size_t bound = PageLineReader::kChunkSize + 1024;
    size_t most = 0;
    while (reader.Next() != nullptr) most = std::max(most, reader.BufferCapacity());
    EXPECT_LE(most, bound) << name;
    if (std::string(name) == "video.avi") {
      // One line of zero bytes, longer than any line of a page.
      EXPECT_EQ(reader.long_lines().count, 1u);
      EXPECT_EQ(reader.long_lines().first_size, kSize);
    }
  }
}

// A line longer than PageLine::kLongestLine bytes is read past: the reader gives the lines
// around it, counts it, and keeps none of it; a long line that is kept gives its room back.
TEST(PageLineReaderTest, LongLinesAreReadPastAndTheirRoomGivenBack) {
  constexpr size_t kLongest = PageLine::kLongestLine;
  const std::string longest(kLongest, 'w');
  const std::string longer(kLongest + 1, 'w');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<size_t> sizes;  // of the lines given
    PageLineReader::LongLines long_lines;
  };
  const Case cases[] = {
      {"the longest line, CR LF", longest + "\r\nx", {kLongest, 1}, {}},
      {"the longest line, LF", longest + "\nx", {kLongest, 1}, {}},
      {"the longest line, no end", "x\r\n" + longest, {1, kLongest}, {}},
      {"one byte longer", longer + "\r\nx", {1}, {1, 1, kLongest + 1}},
      // Without a line feed the CR is part of the line.
      {"the longest line and a CR at the end", longest + "\r", {}, {1, 1, kLongest + 1}},
      {"two long lines among short ones",
       "a\r\n" + longer + "\n\r\n" + longest + "xyz\r\nb",
       {1, 0, 1},
       {2, 2, kLongest + 1}},
  };
  for (const Case& c : cases) {
    for (size_t piece : {size_t{1000}, PageLineReader::kChunkSize}) {
      SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(piece));
      MemoryFile file(c.bytes, piece);
      PageLineReader reader(file, &KeepWhole, Root());
      std::vector<size_t> sizes;
      while (const PageLine* line = reader.Next()) {
        EXPECT_TRUE(line->whole());
        sizes.push_back(line->size());
        // A short line after a long one: the room of the long one is given back.
        if (line->size() < 1024) {
          EXPECT_LE(reader.BufferCapacity(), PageLineReader::kChunkSize + 1024);
        }
      }
      EXPECT_EQ(sizes, c.sizes);
      EXPECT_EQ(reader.long_lines().count, c.long_lines.count);
      EXPECT_EQ(reader.long_lines().first_number, c.long_lines.first_number);
      EXPECT_EQ(reader.long_lines().first_size, c.long_lines.first_size);
      EXPECT_LE(reader.BufferCapacity(), PageLineReader::kChunkSize + 1024);
    }
  }
}

// A file that notes the most room its reader's buffers had at any of its reads, while a line
// is being read too.
class WatchedFile : public ReadableFile {
 public:
  explicit WatchedFile(ReadableFile& file) : file_(file) {}
  void Watch(const PageLineReader& reader) { reader_ = &reader; }
  size_t most() const { return most_; }

  size_t Read(char* buffer, size_t size) override {
    if (reader_ != nullptr) most_ = std::max(most_, reader_->BufferCapacity());
    return file_.Read(buffer, size);
  }

 private:
  ReadableFile& file_;
  const PageLineReader* reader_ = nullptr;
  size_t most_ = 0;
};

// A title line of zero bytes far longer than any line (a sparse file): nothing of it is kept
// beyond the longest line, and the lines after it are read as usual.
TEST(PageLineReaderTest, KeptLineLongerThanAnyLineIsNotKept) {
  TempFolder folder;
  folder.Write("page.html", EncodeCp1251(u"<p><font size=\"4\" color=\"#0000FF\">"));
  constexpr uintmax_t kSize = uintmax_t{64} << 20;
  std::filesystem::resize_file(folder.path() / "page.html", kSize);
  {
    std::ofstream out(folder.path() / "page.html", std::ios::binary | std::ios::app);
    out << EncodeCp1251(u"\r\n<p>Тех.кач.: <font color=\"#800000\">0</font>\r\n");
  }
  std::unique_ptr<ReadableFile> opened =
      FileSystem::Default().OpenForReading(folder.root() + u"page.html");
  WatchedFile file(*opened);
  PageLineReader reader(file, &FilmPageLineKeep, Root());
  file.Watch(reader);
  std::vector<std::u16string> lines;
  while (const PageLine* line = reader.Next()) lines.emplace_back(line->kept());
  EXPECT_EQ(lines, std::vector<std::u16string>{u"<p>Тех.кач.: <font color=\"#800000\">"});
  EXPECT_EQ(reader.long_lines().count, 1u);
  EXPECT_EQ(reader.long_lines().first_size, kSize);
  // What a line kept whole may take before it is known to be too long: its bytes up to the
  // longest line and a chunk more, with the room that a growing string leaves.
  EXPECT_LE(file.most(),
            PageLineReader::kChunkSize + 2 * (PageLine::kLongestLine + PageLineReader::kChunkSize))
      << file.most();
  EXPECT_LE(reader.BufferCapacity(), PageLineReader::kChunkSize + 1024);
}

}  // namespace
}  // namespace orvandex
