// StagedOutput: the output files of one run. Each file is written to a temporary file beside its
// target; only Commit() puts them all in the place of the old files. A run that ends without
// Commit() (an error, a cancelled run) removes its temporary files and leaves every old file as it
// was.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace orvandex {

class StagedOutput;

// One output text file: lines are encoded in Windows-1251 and each is followed by CR LF.
class OutputFile {
 public:
  void WriteLine(std::u16string_view line);
  // Appends text to the current line without ending it.
  void Write(std::u16string_view text);
  void EndLine();
  // Flushes and closes the file; it stays staged until the run commits.
  void Close();

 private:
  friend class StagedOutput;
  OutputFile(std::unique_ptr<WritableFile> file) : file_(std::move(file)) {}
  void FlushIfFull();

  std::unique_ptr<WritableFile> file_;
  std::string buffer_;
};

class StagedOutput {
 public:
  explicit StagedOutput(FileSystem& files) : files_(files) {}
  ~StagedOutput();
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  // Starts the file that will replace `target`. The returned file belongs to this object and
  // stays valid until Commit() or destruction. Several threads may create files at once (each
  // then writes only its own files); Commit() and destruction come after they are done.
  OutputFile& Create(const std::u16string& target);

  // Closes any file still open and puts every staged file in the place of its target, in
  // creation order. When one cannot be placed, the files placed before it are put back, so
  // every target is as it was (except where the platform could not keep an old file). Once
  // all are placed, the old files are removed.
  void Commit();

  int file_count() const;

 private:
  struct Staged {
    std::u16string temp;
    std::u16string target;
    std::unique_ptr<OutputFile> file;
  };
  void Discard() noexcept;

  FileSystem& files_;
  mutable std::mutex mutex_;  // guards staged_ while files are created
  std::vector<Staged> staged_;
  bool committed_ = false;
};

}  // namespace orvandex
