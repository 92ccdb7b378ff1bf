// PageLineReader: reads one film page from its file in chunks and gives its lines one by one. A
// line ends at CR LF or at a lone LF, the end is not part of the line, and a last line without
// an end is a line too. Of each line the reader keeps what the command's keep rule asks for, so
// its own memory is its chunk and the fields of the current line, whatever the page's size. A
// line longer than PageLine::kLongestLine is no line of the page forms: the reader reads past it
// without keeping any of it, gives the line after it instead, and counts it (long_lines()).
#pragma once

#include <array>
#include <memory>
#include <string>

#include "catalog/page_line.h"
#include "platform/collator.h"
#include "platform/file_system.h"

namespace orvandex {

class PageLineReader {
 public:
  static constexpr size_t kChunkSize = 64 * 1024;

  // `file`, `collator` must outlive the reader.
  PageLineReader(ReadableFile& file, LineKeepRule keep, const Collator& collator,
                 size_t chunk_size = kChunkSize);
  ~PageLineReader();
  PageLineReader(const PageLineReader&) = delete;
  PageLineReader& operator=(const PageLineReader&) = delete;

  // The next line of the page, or nullptr after the last one; valid until the next call.
  // Throws Error when the file cannot be read.
  const PageLine* Next();

  // The lines read past so far for being longer than PageLine::kLongestLine.
  struct LongLines {
    size_t count = 0;
    size_t first_number = 0;  // the first one's line number, counting every line from 1
    size_t first_size = 0;    // its length in bytes
  };
  const LongLines& long_lines() const { return long_lines_; }

  // Test hook, for the tests that bound a reader's memory: the bytes its own buffers have room
  // for, now (its chunk and what it keeps of the current line).
  size_t BufferCapacity() const;

 private:
  // kPast: the line has grown longer than any line of the page forms; nothing more is kept.
  enum class Mode { kUndecided, kHead, kToFirstComma, kWhole, kPast };

  bool Fill();
  bool ReadLine(bool& ended_by_line_feed);
  void StartLine();
  void Append(const char* bytes, size_t n);
  void Keep(const char* bytes, size_t n);
  void Decide();
  void ReadPast();
  bool FinishLine(bool ended_by_line_feed);

  ReadableFile& file_;
  LineKeepRule keep_;
  const Collator& collator_;
  // The chunk: one of the standard size taken from the readers' shared store, and given back at
  // the end for the next reader, or one of another size of its own.
  char* chunk_;
  size_t chunk_size_;
  std::unique_ptr<char[]> own_chunk_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool at_end_ = false;
  size_t line_number_ = 0;  // of the current line
  LongLines long_lines_;

  // The current line.
  Mode mode_ = Mode::kUndecided;
  std::string kept_bytes_;
  std::u16string head_;  // the first characters, decoded to decide what to keep
  // Its last bytes, one more than the tail so that the CR before a line feed can be dropped.
  std::array<char, PageLine::kTailLength + 1> tail_bytes_{};
  size_t tail_size_ = 0;
  PageLine line_;
};

}  // namespace orvandex
