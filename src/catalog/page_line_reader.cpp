#include "catalog/page_line_reader.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/codec.h"

namespace orvandex {

namespace {

// A line kept whole that was longer than this gives its room back before the next line.
constexpr size_t kKeptRoomToHold = 4 * PageLineReader::kChunkSize;

// Gives back the room of `text`. (Assigning an empty string would keep it: the standard library
// copies a short string into the room the target has.)
template <typename Text>
void GiveBackRoom(Text& text) {
  Text().swap(text);
}

}  // namespace

namespace {

// The chunks of the standard size that readers have given back, for the next readers: filling
// a fresh chunk for each of thousands of pages would cost more than reading them. There are
// never more of them than readers at one time. (One chunk per thread in thread-local storage
// would do as well, but the runtime of the Windows build frees thread-local objects before it
// runs their destructors.)
class ChunkStore {
 public:
  std::unique_ptr<char[]> Take() {
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      if (!chunks_.empty()) {
        std::unique_ptr<char[]> chunk = std::move(chunks_.back());
        chunks_.pop_back();
        return chunk;
      }
    }
    return std::unique_ptr<char[]>(new char[PageLineReader::kChunkSize]);
  }
  // Without room to keep it, the chunk is freed.
  void GiveBack(std::unique_ptr<char[]> chunk) noexcept {
    const std::lock_guard<std::mutex> hold(mutex_);
    try {
      chunks_.push_back(std::move(chunk));
    } catch (const std::bad_alloc&) {
    }
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<char[]>> chunks_;
};

ChunkStore& Chunks() {
  static ChunkStore store;
  return store;
}

}  // namespace

PageLineReader::PageLineReader(ReadableFile& file, LineKeepRule keep, const Collator& collator,
                               size_t chunk_size)
    : file_(file),
      keep_(keep),
      collator_(collator),
      chunk_size_(chunk_size),
      own_chunk_(chunk_size == kChunkSize ? Chunks().Take()
                                          : std::unique_ptr<char[]>(new char[chunk_size])) {
  chunk_ = own_chunk_.get();
}

PageLineReader::~PageLineReader() {
  if (chunk_size_ == kChunkSize) Chunks().GiveBack(std::move(own_chunk_));
}

size_t PageLineReader::BufferCapacity() const {
  return chunk_size_ + kept_bytes_.capacity() + head_.capacity() * sizeof(char16_t) +
         line_.kept_.capacity() * sizeof(char16_t);
}

bool PageLineReader::Fill() {
  if (at_end_) return false;
  const size_t n = file_.Read(chunk_, chunk_size_);
  if (n == 0) {
    at_end_ = true;
    return false;
  }
  pos_ = 0;
  end_ = n;
  return true;
}

const PageLine* PageLineReader::Next() {
  bool ended_by_line_feed = false;
  while (ReadLine(ended_by_line_feed)) {
    ++line_number_;
    if (FinishLine(ended_by_line_feed)) return &line_;
  }
  return nullptr;
}

// Reads the next line up to its end; false when the page has no more lines.
bool PageLineReader::ReadLine(bool& ended_by_line_feed) {
  StartLine();
  bool started = false;
  for (;;) {
    if (pos_ == end_ && !Fill()) {
      ended_by_line_feed = false;
      return started;
    }
    const char* begin = chunk_ + pos_;
    const size_t available = end_ - pos_;
    const char* line_feed = static_cast<const char*>(std::memchr(begin, '\n', available));
    const size_t n = line_feed != nullptr ? static_cast<size_t>(line_feed - begin) : available;
    if (n > 0) Append(begin, n);
    started = true;
    if (line_feed != nullptr) {
      pos_ += n + 1;
      ended_by_line_feed = true;
      return true;
    }
    pos_ = end_;
  }
}

void PageLineReader::StartLine() {
  mode_ = Mode::kUndecided;
  if (kept_bytes_.capacity() > kKeptRoomToHold) GiveBackRoom(kept_bytes_);
  if (line_.kept_.capacity() > kKeptRoomToHold) GiveBackRoom(line_.kept_);
  kept_bytes_.clear();
  tail_size_ = 0;
  line_.size_ = 0;
}

void PageLineReader::Append(const char* bytes, size_t n) {
  line_.size_ += n;
  // One byte more than the longest line may still be the CR of the line end.
  if (mode_ != Mode::kPast && line_.size_ > PageLine::kLongestLine + 1) ReadPast();
  Keep(bytes, n);
  // The tail: the last tail_bytes_.size() bytes of the line so far.
  const size_t room = tail_bytes_.size();
  if (n >= room) {
    std::memcpy(tail_bytes_.data(), bytes + n - room, room);
    tail_size_ = room;
  } else {
    const size_t stay = std::min(tail_size_, room - n);
    std::memmove(tail_bytes_.data(), tail_bytes_.data() + tail_size_ - stay, stay);
    std::memcpy(tail_bytes_.data() + stay, bytes, n);
    tail_size_ = stay + n;
  }
}

void PageLineReader::Keep(const char* bytes, size_t n) {
  while (n > 0) {
    switch (mode_) {
      case Mode::kUndecided: {
        const size_t take = std::min(n, PageLine::kHeadLength - kept_bytes_.size());
        kept_bytes_.append(bytes, take);
        bytes += take;
        n -= take;
        if (kept_bytes_.size() == PageLine::kHeadLength) Decide();
        break;
      }
      case Mode::kHead:
      case Mode::kPast: return;
      case Mode::kWhole: kept_bytes_.append(bytes, n); return;
      case Mode::kToFirstComma: {
        const char* comma = static_cast<const char*>(std::memchr(bytes, ',', n));
        if (comma == nullptr) {
          kept_bytes_.append(bytes, n);
          return;
        }
        kept_bytes_.append(bytes, static_cast<size_t>(comma - bytes) + 1);
        mode_ = Mode::kHead;
        return;
      }
    }
  }
}

void PageLineReader::Decide() {
  head_.clear();
  DecodeCp1251(kept_bytes_, head_);
  switch (keep_(head_, collator_)) {
    case LineKeep::kHead: mode_ = Mode::kHead; break;
    case LineKeep::kWhole: mode_ = Mode::kWhole; break;
    case LineKeep::kToFirstComma:
      // The head holds the first comma already, or the rest is kept up to it.
      mode_ = kept_bytes_.find(',', PageLine::kCommaFrom) != std::string::npos
                  ? Mode::kHead
                  : Mode::kToFirstComma;
      break;
  }
}

void PageLineReader::ReadPast() {
  mode_ = Mode::kPast;
  GiveBackRoom(kept_bytes_);
}

// False for a line that is read past.
bool PageLineReader::FinishLine(bool ended_by_line_feed) {
  if (ended_by_line_feed && tail_size_ > 0 && tail_bytes_[tail_size_ - 1] == '\r') {
    // The CR of CR LF is part of the line end.
    --line_.size_;
    --tail_size_;
    if (kept_bytes_.size() > line_.size_) kept_bytes_.pop_back();
  }
  if (line_.size_ > PageLine::kLongestLine) {
    if (long_lines_.count++ == 0) {
      long_lines_.first_number = line_number_;
      long_lines_.first_size = line_.size_;
    }
    ReadPast();
    return false;
  }
  line_.kept_.clear();
  DecodeCp1251(kept_bytes_, line_.kept_);
  const size_t tail = std::min(line_.size_, PageLine::kTailLength);
  const char* tail_start = tail_bytes_.data() + tail_size_ - tail;
  char16_t* out = line_.tail_.data() + PageLine::kTailLength - tail;
  for (size_t k = 0; k < tail; ++k) out[k] = Cp1251Character(tail_start[k]);
  return true;
}

}  // namespace orvandex
