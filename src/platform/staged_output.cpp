#include "platform/staged_output.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/codec.h"
#include "platform/error.h"
#include "platform/text_lines.h"

namespace orvandex {

namespace {

// Encoded lines are handed to the file in chunks of about this size.
constexpr size_t kChunk = 64 * 1024;

// Old files are removed by up to this many threads besides the caller, one for every so many
// files.
constexpr size_t kMaxRemovers = 7;
constexpr size_t kRemovalsPerThread = 256;

}  // namespace

void OutputFile::WriteLine(std::u16string_view line) {
  Write(line);
  EndLine();
}

void OutputFile::Write(std::u16string_view text) {
  if (!file_) throw Error("an output file was written after it was closed");
  EncodeCp1251(text, buffer_);
  FlushIfFull();
}

void OutputFile::EndLine() {
  if (!file_) throw Error("an output file was written after it was closed");
  buffer_ += kLineEnd;
  FlushIfFull();
}

void OutputFile::Close() {
  if (!file_) return;
  // The file counts as closed from here on, even when the last write fails.
  std::unique_ptr<WritableFile> file = std::move(file_);
  std::string rest = std::move(buffer_);
  buffer_.clear();
  if (!rest.empty()) file->Append(rest);
  file->Close();
}

void OutputFile::FlushIfFull() {
  if (buffer_.size() < kChunk) return;
  file_->Append(buffer_);
  buffer_.clear();
}

StagedOutput::~StagedOutput() {
  if (!committed_) Discard();
}

OutputFile& StagedOutput::Create(const std::u16string& target) {
  std::u16string temp;
  std::unique_ptr<WritableFile> file = files_.CreateTempBeside(target, &temp);
  std::unique_ptr<OutputFile> output;
  try {
    output.reset(new OutputFile(std::move(file)));
    std::lock_guard<std::mutex> lock(mutex_);
    staged_.push_back(Staged{temp, target, nullptr});
    staged_.back().file = std::move(output);
    return *staged_.back().file;
  } catch (...) {
    files_.RemoveFile(temp);
    throw;
  }
}

int StagedOutput::file_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(staged_.size());
}

void StagedOutput::Commit() {
  if (committed_) return;
  // Every file is complete before the first one takes its place.
  try {
    for (Staged& staged : staged_) staged.file->Close();
  } catch (...) {
    Discard();
    throw;
  }
  // Each new file takes its target's place; an old file stays under the temporary name until
  // all are placed, so that a failure can put every old file back.
  std::vector<FileSystem::Placed> placed;
  placed.reserve(staged_.size());
  try {
    for (Staged& staged : staged_) placed.push_back(files_.PutInPlace(staged.temp, staged.target));
  } catch (...) {
    for (size_t k = placed.size(); k-- > 0;) {
      Staged& staged = staged_[k];
      try {
        switch (placed[k]) {
          case FileSystem::Placed::kSwapped: files_.PutInPlace(staged.temp, staged.target); break;
          case FileSystem::Placed::kNew:
            files_.RemoveFile(staged.target);
            staged.temp.clear();
            break;
          case FileSystem::Placed::kReplaced:
            staged.temp.clear();  // nothing left to put back
            break;
        }
      } catch (...) {
        // Best effort: the files that cannot be put back keep the new content.
      }
    }
    Discard();
    throw;
  }
  // The old files are no longer needed. Freeing their space is most of the cost of removing
  // them, and that part runs in parallel.
  std::atomic<size_t> next{0};
  auto remove_old = [&] {
    for (size_t k; (k = next.fetch_add(1)) < staged_.size();) {
      if (placed[k] == FileSystem::Placed::kSwapped) files_.RemoveFile(staged_[k].temp);
    }
  };
  const size_t helpers = std::min<size_t>(kMaxRemovers, staged_.size() / kRemovalsPerThread);
  std::vector<std::thread> removers;
  for (size_t t = 0; t < helpers; ++t) removers.emplace_back(remove_old);
  remove_old();
  for (auto& r : removers) r.join();
  committed_ = true;
}

void StagedOutput::Discard() noexcept {
  for (Staged& staged : staged_) {
    // Dropping a file closes it without writing what is still buffered.
    if (staged.file) staged.file->file_.reset();
    if (!staged.temp.empty()) {
      files_.RemoveFile(staged.temp);
      staged.temp.clear();
    }
  }
}

}  // namespace orvandex
