// PlacingRecord: the journal of a run's final placing. Before the first new page takes the place
// of an old one, the run writes the list of every page it is about to place into the record
// file in the site's root folder and waits until the disk holds it; it removes the record once
// the last page is in place. A run that finds a record (a run killed while placing, or one that
// failed and could not put every old page back) finishes that placing before it does anything
// else, so that the site's pages are again all from one run.
//
// Each entry names the target, the staged new page and the backup name, and the size and hash
// of the new page's bytes: where the platform exchanges names, the staged name holds the new
// page before it is placed and the old page after, and its bytes tell which.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "store/content_hash.h"

namespace orvandex {

// The record's file in the root folder; hidden on POSIX, like the lock file beside it.
inline constexpr std::u16string_view kPlacingRecordName = u".orvandex.placing";

struct PlacingEntry {
  // Paths relative to the root folder, in the platform's form.
  std::u16string target;
  std::u16string staged;  // the new page's temporary file, beside the target
  std::u16string backup;  // where the old page is kept where the platform cannot exchange names
  uint64_t size = 0;      // of the new page
  uint64_t hash = 0;      // ContentHash of the new page

  bool operator==(const PlacingEntry&) const = default;
};

// The pages that runs of this program write into a site, as its layout names them: a record
// is obeyed only for these, since the site folder, and so the record, may come from anyone.
struct OutputPages {
  // True iff `target` (relative to the root folder, in the platform's form) is such a page.
  std::function<bool(std::u16string_view target)> holds;
  uint64_t most = 0;  // no run places more pages than this
};

// The record's text, built one entry at a time, so that a run of many pages holds only the text.
class PlacingRecordBuilder {
 public:
  explicit PlacingRecordBuilder(size_t entry_count);
  void Add(std::u16string_view target, std::u16string_view staged, std::u16string_view backup,
           uint64_t size, uint64_t hash);
  // REQUIRES: `entry_count` entries were added.
  std::string Finish() &&;

 private:
  std::string text_;
};

// The record's text, and back. ParsePlacingRecord throws Error naming `record_path` when the
// text is no complete record, counts more entries than `pages.most`, or an entry names a
// target that is none of `pages`, or a staged or backup file that is not of the temporary
// files' form in the target's own folder.
std::string PlacingRecordText(const std::vector<PlacingEntry>& entries);
std::vector<PlacingEntry> ParsePlacingRecord(std::string_view text,
                                             const std::u16string& record_path,
                                             const OutputPages& pages);

// Writes the record `text` for the site at `root_folder` (ending in a separator) and waits
// until the disk holds it.
void WritePlacingRecord(FileSystem& files, const std::u16string& root_folder,
                        const std::string& text);

// True iff the site at `root_folder` has a record: a placing that was begun is unfinished.
bool PlacingPending(FileSystem& files, const std::u16string& root_folder);

// The entries of the record of the site at `root_folder`, or none when there is no record.
// Throws Error naming the record when FinishInterruptedPlacing would refuse it: an entry of its
// name that is no ordinary file (a symbolic link, even one that leads nowhere, a folder, a
// pipe), a record that cannot be read, or one that ParsePlacingRecord refuses as damaged.
std::optional<std::vector<PlacingEntry>> ReadPlacingRecord(FileSystem& files,
                                                           const std::u16string& root_folder,
                                                           const OutputPages& pages);

// Finishes the placing that the record of the site at `root_folder` describes, if there is
// one: each new page that is not in place yet takes its target's place, every old page kept
// aside is removed, and then the record. Returns how many pages it put in place. Calling it
// again after an interruption goes on where it stopped. A record that ReadPlacingRecord refuses
// is refused before anything is touched. Every staged file is compared with its new page
// before the first is placed; `between_pieces` (when set) is called every few megabytes
// hashed and may throw to stop the run there, which leaves the site and the record as they were.
// REQUIRES: the caller holds the site's lock.
int FinishInterruptedPlacing(FileSystem& files, const std::u16string& root_folder,
                             const OutputPages& pages,
                             const std::function<void()>& between_pieces = nullptr);

}  // namespace orvandex
