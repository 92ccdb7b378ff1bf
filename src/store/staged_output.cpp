#include "store/staged_output.h"

#include <algorithm>

#include "platform/codec.h"
#include "platform/entry_in_the_way.h"
#include "platform/error.h"
#include "platform/parallel.h"
#include "platform/run_threads.h"
#include "platform/text_lines.h"
#include "store/content_hash.h"
#include "store/placing_record.h"
#include "store/temp_file.h"
#include "store/temp_file_name.h"

namespace orvandex {

namespace {

// Old files are removed by up to this many threads, one for every so many files.
constexpr size_t kMostRemovers = 8;
constexpr size_t kRemovalsPerThread = 256;
// The pages in place are stamped by one thread for every so many of them.
constexpr size_t kStampsPerThread = 512;

// A folder, a pipe or a device where a page goes is never put aside for a page: a folder would
// be hidden under a temporary name with everything in it.
constexpr std::string_view kNoPageInItsPlace =
    " stands where the page goes; Orvandex puts no page in its place";

// The Error of `kind` ("a folder") standing where the page `target` goes.
Error NoPageInItsPlace(const std::u16string& target, const std::string& kind) {
  return Error(Utf8(target) + ": " + kind + std::string(kNoPageInItsPlace));
}

constexpr std::string_view kPartlyReplaced =
    "; the site is partly replaced: the next run of Orvandex on it completes the placing";

// After the last page was placed, the record could not be removed, or its removal not synced.
constexpr std::string_view kRecordStays =
    "; every page of this run is in place, but the record of its placing stays: the next run "
    "of Orvandex on the site removes it";
constexpr std::string_view kRecordRemovalUnsynced =
    "; every page of this run is in place, but the disk may not hold the removal of the record "
    "of its placing yet: after a power cut the next run of Orvandex on the site removes it";

}  // namespace

void OutputFile::RequireOpen() const {
  if (state_ != State::kOpen) throw Error("an output file was written after it was closed");
}

void OutputFile::WriteLine(std::u16string_view line) {
  Write(line);
  EndLine();
}

void OutputFile::Write(std::u16string_view text) {
  RequireOpen();
  EncodeCp1251(text, bytes_);
}

void OutputFile::EndLine() {
  RequireOpen();
  bytes_ += kLineEnd;
}

void OutputFile::Close() {
  if (state_ != State::kOpen) return;
  // The file counts as closed from here on, even when writing it fails.
  state_ = State::kClosedAfterFailure;
  std::string bytes = std::move(bytes_);
  bytes_ = std::string();
  size_ = bytes.size();
  hash_ = ContentHash(bytes);
  if (output_.KnownUnchanged(target_, hash_, stamp_)) {
    stamped_ = true;
    state_ = State::kUnchanged;
    return;
  }
  // The stamp before the comparison: a change after it shows in the next run's stamp.
  stamped_ = output_.StampBefore(target_, stamp_);
  std::string kind;
  switch (files_.Holds(target_, bytes, &kind)) {
    case FileSystem::Holding::kExactly: state_ = State::kUnchanged; return;
    case FileSystem::Holding::kNoOrdinaryFile: throw NoPageInItsPlace(target_, kind);
    case FileSystem::Holding::kOtherBytes: break;
  }
  std::u16string temp;
  std::unique_ptr<WritableFile> file = CreateTempBeside(files_, target_, &temp);
  try {
    file->Append(bytes);
    file->Close();
  } catch (...) {
    file.reset();
    files_.TryRemove(temp);
    throw;
  }
  staged_ = std::move(temp);
  state_ = State::kStaged;
}

StagedOutput::~StagedOutput() {
  if (!committed_) Discard();
}

OutputFile& StagedOutput::Create(const std::u16string& target) {
  std::unique_ptr<OutputFile> file(new OutputFile(files_, *this, target));
  std::lock_guard<std::mutex> lock(mutex_);
  files_list_.push_back(std::move(file));
  return *files_list_.back();
}

int StagedOutput::file_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(files_list_.size());
}

CommitCounts StagedOutput::Commit() {
  CommitCounts counts;
  if (committed_) return counts;
  const std::vector<OutputFile*> staged = CloseAll(counts);
  std::string record_left;
  if (!staged.empty()) {
    WriteRecord(staged);
    std::vector<FileSystem::Placed> placed;
    PlaceAll(staged, placed);
    // Every page is in place: the record has done its work, and the old files are no longer
    // needed. A run killed from here on leaves only temporary files, which the next one removes.
    placed_any_ = true;
    record_left = RemoveRecord();
    RemoveOldCopies(staged, placed);
    for (FileSystem::Placed p : placed) {
      if (p == FileSystem::Placed::kNew) {
        ++counts.new_files;
      } else {
        ++counts.replaced;
      }
    }
  }
  committed_ = true;
  if (!record_left.empty()) throw Error(record_left);
  return counts;
}

void StagedOutput::UseDigest(const SiteDigest* digest) {
  keep_stamps_ = true;
  if (digest == nullptr) return;
  traits_ = files_.TraitsOfVolume(root_folder_);
  for (const DigestWrittenPage& page : digest->written) remembered_.emplace(page.target, &page);
}

std::u16string_view StagedOutput::RelativeTarget(const std::u16string& target) const {
  if (!target.starts_with(root_folder_)) return {};
  return std::u16string_view(target).substr(root_folder_.size());
}

// Called by files closing on several threads: it only reads what UseDigest() made.
bool StagedOutput::KnownUnchanged(const std::u16string& target, uint64_t hash,
                                  FileStamp& now) const {
  const std::u16string_view relative = RelativeTarget(target);
  const auto found = remembered_.find(relative);
  if (relative.empty() || found == remembered_.end() || found->second->hash != hash) return false;
  if (!StampBefore(target, now)) return false;
  const FileStamp& then = found->second->stamp;
  if (!SameStamp(now, then, traits_)) return false;
  known_.fetch_add(1);
  return true;
}

bool StagedOutput::StampBefore(const std::u16string& target, FileStamp& stamp) const {
  if (!keep_stamps_) return false;
  try {
    stamp = files_.StampOf(target);
    return true;
  } catch (const Error&) {
    return false;  // no page there yet, or none that can be stamped: stamped once in place
  }
}

std::vector<DigestWrittenPage> StagedOutput::PagesInPlace() {
  // A page left alone keeps the stamp taken before its bytes were compared; a page placed (or
  // one that could not be stamped then) is stamped now, the files spread over the cores.
  std::vector<DigestWrittenPage> pages(files_list_.size());
  std::vector<char> kept(files_list_.size(), 0);
  ForEachPiece(ThreadsOfRun(), PieceBounds(files_list_.size(), kStampsPerThread, SIZE_MAX),
               [&](size_t begin, size_t end) {
                 for (size_t k = begin; k < end; ++k) {
                   const OutputFile& file = *files_list_[k];
                   const std::u16string_view relative = RelativeTarget(file.target_);
                   if (relative.empty()) continue;
                   DigestWrittenPage& page = pages[k];
                   if (file.state_ == OutputFile::State::kUnchanged && file.stamped_) {
                     page.stamp = file.stamp_;
                   } else {
                     try {
                       page.stamp = files_.StampOf(file.target_);
                     } catch (const Error&) {
                       continue;  // gone since: not remembered
                     }
                   }
                   page.target = std::u16string(relative);
                   page.hash = file.hash_;
                   kept[k] = 1;
                 }
               });
  size_t at = 0;
  for (size_t k = 0; k < pages.size(); ++k) {
    if (kept[k] == 0) continue;
    if (at != k) pages[at] = std::move(pages[k]);
    ++at;
  }
  pages.resize(at);
  return pages;
}

bool StagedOutput::all_known() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return committed_ && !placed_any_ && known_.load() == static_cast<int>(files_list_.size());
}

// Removes the record of a complete placing and waits until the disk holds its removal. Returns
// why that failed (empty when it did not): the run then tells it, although every page is in
// place, since a record that stays is finished again by the next run.
std::string StagedOutput::RemoveRecord() {
  try {
    files_.Remove(root_folder_ + std::u16string(kPlacingRecordName));
  } catch (const Error& error) {
    return error.what() + std::string(kRecordStays);
  }
  try {
    files_.SyncFolder(root_folder_);
  } catch (const Error& error) {
    return error.what() + std::string(kRecordRemovalUnsynced);
  }
  return {};
}

// Every file is complete before the first one takes its place.
std::vector<OutputFile*> StagedOutput::CloseAll(CommitCounts& counts) {
  std::vector<OutputFile*> staged;
  try {
    for (auto& file : files_list_) {
      file->Close();
      if (file->state_ == OutputFile::State::kStaged) {
        staged.push_back(file.get());
      } else {
        ++counts.unchanged;
      }
    }
  } catch (...) {
    Discard();
    throw;
  }
  return staged;
}

void StagedOutput::WriteRecord(const std::vector<OutputFile*>& staged) {
  try {
    PlacingRecordBuilder record(staged.size());
    const size_t root = root_folder_.size();
    for (const OutputFile* file : staged) {
      if (!file->target_.starts_with(root_folder_) || !file->staged_.starts_with(root_folder_)) {
        throw Error(Utf8(file->target_) + ": a page outside the site's root folder " +
                    Utf8(root_folder_));
      }
      const std::u16string_view staged_path = std::u16string_view(file->staged_).substr(root);
      record.Add(std::u16string_view(file->target_).substr(root), staged_path,
                 BackupPathOf(staged_path), file->size_, file->hash_);
    }
    WritePlacingRecord(files_, root_folder_, std::move(record).Finish());
  } catch (...) {
    Discard();
    throw;
  }
}

// Each new file takes its target's place; an old file stays aside until all are placed, so
// that a failure can put every old file back.
void StagedOutput::PlaceAll(const std::vector<OutputFile*>& staged,
                            std::vector<FileSystem::Placed>& placed) {
  placed.reserve(staged.size());
  try {
    for (OutputFile* file : staged) {
      try {
        placed.push_back(files_.PutInPlace(file->staged_, file->target_,
                                           BackupPathOf(file->staged_), &file->aside_));
      } catch (const EntryInTheWay& in_the_way) {
        // A folder that came after the page was closed: the placing left both names as they were.
        throw NoPageInItsPlace(file->target_, FileKindText(in_the_way.found()));
      }
    }
  } catch (const Error& error) {
    if (PutBack(staged, placed) && !KeptAside(*staged[placed.size()])) {
      bool record_removed = true;
      try {
        files_.Remove(root_folder_ + std::u16string(kPlacingRecordName));
      } catch (const Error&) {
        record_removed = false;  // the next run then places every page, as below
      }
      if (record_removed) {
        Discard();
        throw;
      }
    }
    // Every file stays where it is, so that the next run can finish what the record lists.
    committed_ = true;
    throw Error(std::string(error.what()) + std::string(kPartlyReplaced),
                error.momentary() ? Error::Cause::kMomentary : Error::Cause::kLasting);
  }
}

// True iff the old file of `file`, whose placing failed, may stand under its backup name: where
// the platform's replace call fails half-way, the target's name can be left empty.
bool StagedOutput::KeptAside(const OutputFile& file) noexcept {
  try {
    return files_.Exists(BackupPathOf(file.staged_));
  } catch (const Error&) {
    return true;
  }
}

// Puts back the old files of the targets placed so far, last first, and each new file under its
// staged name again. True iff every target is as it was.
bool StagedOutput::PutBack(const std::vector<OutputFile*>& staged,
                           const std::vector<FileSystem::Placed>& placed) noexcept {
  bool all_back = true;
  for (size_t k = placed.size(); k-- > 0;) {
    OutputFile& file = *staged[k];
    try {
      std::u16string displaced;
      switch (placed[k]) {
        case FileSystem::Placed::kKeptAside:
          // The new file goes back to its staged name: exchanged there, or kept there as the
          // backup where the platform cannot exchange names.
          if (files_.PutInPlace(file.aside_, file.target_, file.staged_, &displaced) !=
                  FileSystem::Placed::kKeptAside ||
              displaced != file.staged_) {
            all_back = false;
          }
          file.aside_.clear();
          break;
        case FileSystem::Placed::kNew:
          if (files_.PutInPlace(file.target_, file.staged_, BackupPathOf(file.staged_),
                                &displaced) != FileSystem::Placed::kNew) {
            all_back = false;
          }
          break;
        case FileSystem::Placed::kReplaced:
          all_back = false;  // the platform kept no old file to put back
          break;
      }
    } catch (...) {
      all_back = false;
    }
  }
  return all_back;
}

// Freeing their space is most of the cost of removing the old files, and that part runs in
// parallel.
void StagedOutput::RemoveOldCopies(const std::vector<OutputFile*>& staged,
                                   const std::vector<FileSystem::Placed>& placed) {
  ForEachPiece(ThreadsOfRun(), PieceBounds(staged.size(), kRemovalsPerThread, kMostRemovers),
               [&](size_t begin, size_t end) {
                 for (size_t k = begin; k < end; ++k) {
                   if (placed[k] == FileSystem::Placed::kKeptAside) {
                     files_.TryRemove(staged[k]->aside_);
                   }
                 }
               });
}

void StagedOutput::Discard() noexcept {
  for (auto& file : files_list_) {
    if (!file->staged_.empty()) {
      files_.TryRemove(file->staged_);
      file->staged_.clear();
    }
    file->state_ = OutputFile::State::kClosedAfterFailure;
    file->bytes_ = std::string();
  }
}

}  // namespace orvandex
