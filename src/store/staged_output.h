// StagedOutput: the output files of one run. Each file is gathered in memory; when it is closed,
// a file whose target holds exactly its bytes already is left alone, and any other is written to
// a temporary file beside its target. Only Commit() puts the written files in the place of the
// old ones, under the site's placing record (placing_record.h), so that a run killed while
// placing is finished by the next one. A run that ends without Commit() (an error, a cancelled
// run) removes its temporary files and leaves every old file as it was.
#pragma once

#include <cstdint>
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
  // Ends the file: unless its target holds these bytes already, they go to a temporary file that
  // stays staged until the run commits. Throws Error naming the target when they cannot.
  void Close();

 private:
  friend class StagedOutput;
  enum class State { kOpen, kUnchanged, kStaged, kClosedAfterFailure };

  OutputFile(FileSystem& files, std::u16string target)
      : files_(files), target_(std::move(target)) {}
  void RequireOpen() const;

  FileSystem& files_;
  std::u16string target_;
  std::string bytes_;
  State state_ = State::kOpen;
  std::u16string staged_;  // the temporary file of the new bytes, once there is one
  std::u16string aside_;   // where the old file of the target is kept while the run places
  uint64_t size_ = 0;      // of the staged bytes
  uint64_t hash_ = 0;      // ContentHash of the staged bytes
};

// What Commit() did with the files of the run.
struct CommitCounts {
  int new_files = 0;  // targets that did not exist
  int replaced = 0;   // targets that held other bytes
  int unchanged = 0;  // targets that held exactly the new bytes, left alone
};

class StagedOutput {
 public:
  // Every target lies in `root_folder` (ending in a separator) or in a folder under it; the
  // placing record goes there.
  StagedOutput(FileSystem& files, std::u16string root_folder)
      : files_(files), root_folder_(std::move(root_folder)) {}
  ~StagedOutput();
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  // Starts the file that will replace `target`. The returned file belongs to this object and
  // stays valid until Commit() or destruction. Several threads may create and close files at
  // once (each then uses only its own files); Commit() and destruction come after they are done.
  OutputFile& Create(const std::u16string& target);

  // Closes any file still open and puts every written file in the place of its target, in
  // creation order, after writing the placing record of them (none when no file changes).
  // When one cannot be placed, the files placed before it are put back, so every target is as
  // it was, and the record goes. When putting back fails too, every file stays where it is and
  // so does the record, and the Error says that the next run completes the placing. Once all
  // are placed, the record and the old files are removed; when the record cannot be removed,
  // or its removal not synced, the Error says so once the old files are gone (every page is
  // in place then). A second call does nothing.
  CommitCounts Commit();

  int file_count() const;

 private:
  // The steps of Commit().
  std::vector<OutputFile*> CloseAll(CommitCounts& counts);
  void WriteRecord(const std::vector<OutputFile*>& staged);
  void PlaceAll(const std::vector<OutputFile*>& staged, std::vector<FileSystem::Placed>& placed);
  std::string RemoveRecord();
  bool PutBack(const std::vector<OutputFile*>& staged,
               const std::vector<FileSystem::Placed>& placed) noexcept;
  bool KeptAside(const OutputFile& file) noexcept;
  void RemoveOldCopies(const std::vector<OutputFile*>& staged,
                       const std::vector<FileSystem::Placed>& placed);
  void Discard() noexcept;

  FileSystem& files_;
  std::u16string root_folder_;
  mutable std::mutex mutex_;  // guards files_list_ while files are created
  std::vector<std::unique_ptr<OutputFile>> files_list_;
  bool committed_ = false;  // also after a failure that left the placing to the next run
};

}  // namespace orvandex
