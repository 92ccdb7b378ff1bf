#include "store/placing_record.h"

#include <charconv>

#include "platform/codec.h"
#include "platform/error.h"
#include "platform/file_kind.h"
#include "platform/paths.h"
#include "store/temp_file_name.h"
#include "store/whole_file.h"

namespace orvandex {

namespace {

// The number names the record's form and its hash: a record of another form (version 1 held
// another hash of the pages) is refused as damaged rather than read with the wrong hash, which
// would take every staged new page for an old one and remove it.
constexpr std::string_view kFirstLine = "orvandex placing record 2";
constexpr std::string_view kLastLine = "end";
constexpr char kFieldSeparator = '\t';
constexpr int kFieldCount = 5;

// A record is read whole; no site's record comes near this (about 100 bytes a page).
constexpr size_t kLargestRecord = 64 * 1024 * 1024;

// Files are read back in pieces of this size.
constexpr size_t kReadPiece = 64 * 1024;

// Bytes of a staged file hashed between two calls of the recovery's callback.
constexpr uint64_t kHashedBetweenCalls = 4 * 1024 * 1024;

Error DamagedRecord(const std::u16string& record_path, std::string_view why) {
  return Error(Utf8(record_path) + ": the record of an unfinished placing is damaged (" +
               std::string(why) + "); move it away to use the site");
}

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// A relative path that the placing may touch: a name in the root folder or in one folder under
// it, no part of it "." or "..", no drive.
bool IsSitePath(std::u16string_view path) {
  int parts = 0;
  size_t start = 0;
  for (size_t k = 0; k <= path.size(); ++k) {
    if (k < path.size() && !IsSeparator(path[k])) {
      if (path[k] == u':' || path[k] < u' ') return false;
      continue;
    }
    const std::u16string_view part = path.substr(start, k - start);
    if (part.empty() || part == u"." || part == u"..") return false;
    ++parts;
    start = k + 1;
  }
  return parts <= 2;
}

bool IsTempPathBeside(std::u16string_view path, std::u16string_view target) {
  const std::u16string_view folder = FolderPartOf(path);
  return IsSitePath(path) && folder == FolderPartOf(target) &&
         IsTempFileName(path.substr(folder.size()));
}

bool ParseNumber(std::string_view text, int base, uint64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::string HexText(uint64_t value) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
  return std::string(buffer, result.ptr);
}

// Reads the whole file, or at most `limit` bytes and one more.
std::string ReadUpTo(FileSystem& files, const std::u16string& path, size_t limit) {
  std::unique_ptr<ReadableFile> file = files.OpenForReading(path);
  std::string bytes;
  for (;;) {
    const size_t old_size = bytes.size();
    const size_t piece = std::min(kReadPiece, limit + 1 - old_size);
    bytes.resize(old_size + piece);
    const size_t got = file->Read(bytes.data() + old_size, piece);
    bytes.resize(old_size + got);
    if (got == 0 || bytes.size() > limit) return bytes;
  }
}

// True iff the file at `path` holds the page that `entry` places. The file streams through the
// hash one piece at a time, and no further than the size of the new page: whatever stands under
// the staged name costs one piece of memory. `between_pieces` (when set) is called after every
// kHashedBetweenCalls bytes, so that a run can stop while a huge file is hashed.
bool HoldsTheNewPage(FileSystem& files, const std::u16string& path, const PlacingEntry& entry,
                     const std::function<void()>& between_pieces) {
  std::unique_ptr<ReadableFile> file = files.OpenForReading(path);
  const std::unique_ptr<char[]> piece(new char[kReadPiece]);
  ContentHasher hasher;
  uint64_t size = 0;
  uint64_t since_call = 0;
  while (const size_t got = file->Read(piece.get(), kReadPiece)) {
    size += got;
    if (size > entry.size) return false;
    hasher.Update(std::string_view(piece.get(), got));
    since_call += got;
    if (since_call >= kHashedBetweenCalls && between_pieces) {
      since_call = 0;
      between_pieces();
    }
  }
  return size == entry.size && hasher.Digest() == entry.hash;
}

// The record is never read through a link, as the site's lock file is not: an entry of its
// name that is no ordinary file (a link, to a file or to nothing, a folder, a pipe) is refused,
// named as the lock's is.
void RequireOrdinaryRecord(FileSystem& files, const std::u16string& root_folder,
                           const std::u16string& record_path) {
  for (const std::u16string& name : files.ListFilesNamed(root_folder, kPlacingRecordName, u"")) {
    if (name == kPlacingRecordName) return;
  }
  std::string kind;
  if (files.Holds(record_path, {}, &kind) != FileSystem::Holding::kNoOrdinaryFile) {
    kind = FileKindText(FileKind::kSymbolicLink);
  }
  throw Error(Utf8(record_path) + ": " + kind +
              " stands where the record of an unfinished placing goes; remove it to use the "
              "site");
}

}  // namespace

PlacingRecordBuilder::PlacingRecordBuilder(size_t entry_count) {
  text_.reserve(64 + entry_count * 128);
  text_ += kFirstLine;
  text_ += '\n';
  text_ += std::to_string(entry_count);
  text_ += '\n';
}

void PlacingRecordBuilder::Add(std::u16string_view target, std::u16string_view staged,
                               std::u16string_view backup, uint64_t size, uint64_t hash) {
  AppendUtf8(target, text_);
  text_ += kFieldSeparator;
  AppendUtf8(staged, text_);
  text_ += kFieldSeparator;
  AppendUtf8(backup, text_);
  text_ += kFieldSeparator;
  text_ += std::to_string(size);
  text_ += kFieldSeparator;
  text_ += HexText(hash);
  text_ += '\n';
}

std::string PlacingRecordBuilder::Finish() && {
  text_ += kLastLine;
  text_ += '\n';
  return std::move(text_);
}

std::string PlacingRecordText(const std::vector<PlacingEntry>& entries) {
  PlacingRecordBuilder record(entries.size());
  for (const PlacingEntry& e : entries) record.Add(e.target, e.staged, e.backup, e.size, e.hash);
  return std::move(record).Finish();
}

std::vector<PlacingEntry> ParsePlacingRecord(std::string_view text,
                                             const std::u16string& record_path,
                                             const OutputPages& pages) {
  size_t pos = 0;
  const auto next_line = [&](std::string_view& line) {
    const size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) return false;
    line = text.substr(pos, end - pos);
    pos = end + 1;
    return true;
  };
  std::string_view line;
  if (!next_line(line) || line != kFirstLine) throw DamagedRecord(record_path, "no first line");
  uint64_t count = 0;
  if (!next_line(line) || !ParseNumber(line, 10, count) || count > text.size()) {
    throw DamagedRecord(record_path, "no count of pages");
  }
  if (count > pages.most) throw DamagedRecord(record_path, "more pages than a site has");
  std::vector<PlacingEntry> entries;
  entries.reserve(count);
  for (uint64_t n = 0; n < count; ++n) {
    if (!next_line(line)) throw DamagedRecord(record_path, "it ends early");
    std::string_view fields[kFieldCount];
    for (int f = 0; f < kFieldCount; ++f) {
      const size_t end = f + 1 < kFieldCount ? line.find(kFieldSeparator) : line.size();
      if (end == std::string_view::npos) throw DamagedRecord(record_path, "a line is short");
      fields[f] = line.substr(0, end);
      line.remove_prefix(std::min(line.size(), end + 1));
    }
    PlacingEntry entry{Utf16(fields[0]), Utf16(fields[1]), Utf16(fields[2])};
    if (!ParseNumber(fields[3], 10, entry.size) || !ParseNumber(fields[4], 16, entry.hash)) {
      throw DamagedRecord(record_path, "a size or hash is no number");
    }
    if (!IsSitePath(entry.target) || !pages.holds(entry.target) ||
        IsTempFileName(entry.target.substr(FolderPartOf(entry.target).size())) ||
        !IsTempPathBeside(entry.staged, entry.target) ||
        !IsTempPathBeside(entry.backup, entry.target)) {
      throw DamagedRecord(record_path, "a line names a file that no run places");
    }
    entries.push_back(std::move(entry));
  }
  if (!next_line(line) || line != kLastLine || pos != text.size()) {
    throw DamagedRecord(record_path, "no last line");
  }
  return entries;
}

void WritePlacingRecord(FileSystem& files, const std::u16string& root_folder,
                        const std::string& text) {
  // The record appears whole or not at all: it is written beside its place and renamed.
  WriteWholeFile(files, root_folder + std::u16string(kPlacingRecordName),
                 [&](WritableFile& file, const std::u16string&) { file.Append(text); });
}

bool PlacingPending(FileSystem& files, const std::u16string& root_folder) {
  return files.Exists(root_folder + std::u16string(kPlacingRecordName));
}

std::optional<std::vector<PlacingEntry>> ReadPlacingRecord(FileSystem& files,
                                                           const std::u16string& root_folder,
                                                           const OutputPages& pages) {
  const std::u16string record_path = root_folder + std::u16string(kPlacingRecordName);
  if (!files.Exists(record_path)) return std::nullopt;
  RequireOrdinaryRecord(files, root_folder, record_path);
  const std::string text = ReadUpTo(files, record_path, kLargestRecord);
  if (text.size() > kLargestRecord) throw DamagedRecord(record_path, "it is too large");
  return ParsePlacingRecord(text, record_path, pages);
}

int FinishInterruptedPlacing(FileSystem& files, const std::u16string& root_folder,
                             const OutputPages& pages,
                             const std::function<void()>& between_pieces) {
  const std::optional<std::vector<PlacingEntry>> entries =
      ReadPlacingRecord(files, root_folder, pages);
  if (!entries) return 0;
  // Every staged file is compared before anything is touched, so that a stop while a huge one
  // is hashed leaves the site and the record as they were.
  enum class Staged : char { kGone, kNewPage, kOldPage };
  std::vector<Staged> staged_holds(entries->size(), Staged::kGone);
  for (size_t k = 0; k < entries->size(); ++k) {
    const std::u16string staged = root_folder + (*entries)[k].staged;
    if (files.Exists(staged)) {
      staged_holds[k] = HoldsTheNewPage(files, staged, (*entries)[k], between_pieces)
                            ? Staged::kNewPage
                            : Staged::kOldPage;
    }
  }
  int placed = 0;
  for (size_t k = 0; k < entries->size(); ++k) {
    const PlacingEntry& entry = (*entries)[k];
    const std::u16string staged = root_folder + entry.staged;
    const std::u16string backup = root_folder + entry.backup;
    if (staged_holds[k] == Staged::kNewPage) {
      std::u16string old_page;
      if (files.PutInPlace(staged, root_folder + entry.target, backup, &old_page) ==
          FileSystem::Placed::kKeptAside) {
        files.Remove(old_page);
      }
      ++placed;
    } else if (staged_holds[k] == Staged::kOldPage) {
      files.Remove(staged);  // the old page, set aside when the new one took its place
    }
    files.Remove(backup);
  }
  files.Remove(root_folder + std::u16string(kPlacingRecordName));
  return placed;
}

}  // namespace orvandex
