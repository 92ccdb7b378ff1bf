#include "platform/staged_output.h"

#include "platform/codec.h"
#include "platform/error.h"
#include "platform/text_lines.h"

namespace orvandex {

namespace {

// Encoded lines are handed to the file in chunks of about this size.
constexpr size_t kChunk = 64 * 1024;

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
  // Room first, so that once the temporary file exists nothing but the constructor can fail.
  staged_.reserve(staged_.size() + 1);
  std::u16string temp;
  std::unique_ptr<WritableFile> file = files_.CreateTempBeside(target, &temp);
  std::unique_ptr<OutputFile> output;
  try {
    output.reset(new OutputFile(std::move(file)));
  } catch (...) {
    files_.RemoveFile(temp);
    throw;
  }
  staged_.push_back(Staged{std::move(temp), target, std::move(output)});
  return *staged_.back().file;
}

void StagedOutput::Commit() {
  if (committed_) return;
  try {
    for (Staged& staged : staged_) staged.file->Close();
    for (Staged& staged : staged_) {
      files_.ReplaceFile(staged.temp, staged.target);
      staged.temp.clear();  // renamed: nothing left to remove
    }
  } catch (...) {
    Discard();
    throw;
  }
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
