// StagedOutput: the output files of one run. Each file is gathered in memory; when it is closed,
// a file whose target holds exactly its bytes already is left alone, and any other is written to
// a temporary file beside its target (with the site's digest, a file whose new bytes hash to
// what the digest remembers of its target, and whose target's stamp is still the remembered one,
// counts as holding them without being read). Only Commit() puts the written files in the place of
// the old ones, under the site's placing record (placing_record.h), so that a run killed while
// placing is finished by the next one. A run that ends without Commit() (an error, a cancelled
// run) removes its temporary files and leaves every old file as it was.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"
#include "store/site_digest.h"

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

  OutputFile(FileSystem& files, const StagedOutput& output, std::u16string target)
      : files_(files), output_(output), target_(std::move(target)) {}
  void RequireOpen() const;

  FileSystem& files_;
  const StagedOutput& output_;
  std::u16string target_;
  std::string bytes_;
  State state_ = State::kOpen;
  std::u16string staged_;  // the temporary file of the new bytes, once there is one
  std::u16string aside_;   // where the old file of the target is kept while the run places
  uint64_t size_ = 0;      // of the file's bytes, once closed
  uint64_t hash_ = 0;      // ContentHash of the file's bytes, once closed
  // The target's stamp, taken before its bytes were compared, when stamped_.
  FileStamp stamp_;
  bool stamped_ = false;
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

  // Before the first Create(): the run keeps the site's digest, so each file's target is
  // stamped before its bytes are compared; with `digest`, a file is unchanged without being read
  // when its bytes hash to what `digest` remembers of its target and the target's stamp is the
  // remembered one by every field that its volume lets count (the digest keeps no page stamped
  // within a tick of its saving). `digest` (may be null) must outlive this object.
  void UseDigest(const SiteDigest* digest);

  // After Commit(): every file of the run as the site's digest keeps it, with the stamp of its
  // target in place (a file gone since is left out).
  std::vector<DigestWrittenPage> PagesInPlace();
  // True iff Commit() found every file unchanged through the digest alone.
  bool all_known() const;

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
  friend class OutputFile;
  // True iff the file of `target` is known through the digest to hold bytes of `hash`; `now`
  // is then its stamp.
  bool KnownUnchanged(const std::u16string& target, uint64_t hash, FileStamp& now) const;
  // Stamps `target` before its bytes are compared, when the run keeps the digest; false when
  // it does not, or the target cannot be stamped.
  bool StampBefore(const std::u16string& target, FileStamp& stamp) const;
  std::u16string_view RelativeTarget(const std::u16string& target) const;

  FileSystem& files_;
  std::u16string root_folder_;
  mutable std::mutex mutex_;  // guards files_list_ while files are created
  std::vector<std::unique_ptr<OutputFile>> files_list_;
  bool committed_ = false;  // also after a failure that left the placing to the next run
  bool placed_any_ = false;

  // What UseDigest() was given: the remembered pages by target (relative to the root).
  bool keep_stamps_ = false;
  std::unordered_map<std::u16string_view, const DigestWrittenPage*> remembered_;
  VolumeTraits traits_;
  mutable std::atomic<int> known_{0};  // files found unchanged through the digest
};

}  // namespace orvandex
