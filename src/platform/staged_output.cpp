#include "platform/staged_output.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/codec.h"
#include "platform/error.h"
#include "platform/text_lines.h"

namespace orvandex {

namespace {

// Old files are removed by up to this many threads besides the caller, one for every so many
// files.
constexpr size_t kMaxRemovers = 7;
constexpr size_t kRemovalsPerThread = 256;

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
  if (files_.HoldsExactly(target_, bytes)) {
    state_ = State::kUnchanged;
    return;
  }
  std::u16string temp;
  std::unique_ptr<WritableFile> file = files_.CreateTempBeside(target_, &temp);
  try {
    file->Append(bytes);
    file->Close();
  } catch (...) {
    file.reset();
    files_.RemoveFile(temp);
    throw;
  }
  temp_ = std::move(temp);
  state_ = State::kStaged;
}

StagedOutput::~StagedOutput() {
  if (!committed_) Discard();
}

OutputFile& StagedOutput::Create(const std::u16string& target) {
  std::unique_ptr<OutputFile> file(new OutputFile(files_, target));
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
  // Every file is complete before the first one takes its place.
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
  // Each new file takes its target's place; an old file stays aside under a temporary name
  // (kept in temp_ from then on) until all are placed, so that a failure can put every old file
  // back.
  std::vector<FileSystem::Placed> placed;
  placed.reserve(staged.size());
  try {
    for (OutputFile* file : staged) {
      std::u16string old_file;
      placed.push_back(files_.PutInPlace(file->temp_, file->target_, &old_file));
      if (placed.back() == FileSystem::Placed::kSwapped) file->temp_ = std::move(old_file);
    }
  } catch (...) {
    for (size_t k = placed.size(); k-- > 0;) {
      OutputFile& file = *staged[k];
      try {
        switch (placed[k]) {
          case FileSystem::Placed::kSwapped: {
            std::u16string displaced;  // the new file, aside again
            if (files_.PutInPlace(file.temp_, file.target_, &displaced) ==
                FileSystem::Placed::kSwapped) {
              file.temp_ = std::move(displaced);
            }
            break;
          }
          case FileSystem::Placed::kNew:
            files_.RemoveFile(file.target_);
            file.temp_.clear();
            break;
          case FileSystem::Placed::kReplaced:
            file.temp_.clear();  // nothing left to put back
            break;
        }
      } catch (...) {
        // Best effort: the files that cannot be put back keep the new content.
      }
    }
    Discard();
    throw;
  }
  for (FileSystem::Placed p : placed) {
    if (p == FileSystem::Placed::kNew) {
      ++counts.new_files;
    } else {
      ++counts.replaced;
    }
  }
  // The old files are no longer needed. Freeing their space is most of the cost of removing
  // them, and that part runs in parallel.
  std::atomic<size_t> next{0};
  auto remove_old = [&] {
    for (size_t k; (k = next.fetch_add(1)) < staged.size();) {
      if (placed[k] == FileSystem::Placed::kSwapped) files_.RemoveFile(staged[k]->temp_);
    }
  };
  const size_t helpers = std::min<size_t>(kMaxRemovers, staged.size() / kRemovalsPerThread);
  std::vector<std::thread> removers;
  for (size_t t = 0; t < helpers; ++t) removers.emplace_back(remove_old);
  remove_old();
  for (auto& r : removers) r.join();
  committed_ = true;
  return counts;
}

void StagedOutput::Discard() noexcept {
  for (auto& file : files_list_) {
    if (!file->temp_.empty()) {
      files_.RemoveFile(file->temp_);
      file->temp_.clear();
    }
    file->state_ = OutputFile::State::kClosedAfterFailure;
    file->bytes_ = std::string();
  }
}

}  // namespace orvandex
