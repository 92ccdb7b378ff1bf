// LockSiteForRun: what a run that writes into a site does before anything else. It takes the
// site's lock, so that no second run writes the same site meanwhile; finishes the placing of a
// run that was killed (or failed) while it put its pages in place, so that the site's pages are
// all from one run again; and then removes the temporary files that a killed run, of either
// command, left in the folders that runs write.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "catalog/yield.h"
#include "platform/file_system.h"
#include "platform/folder_pins.h"
#include "platform/site_lock.h"

namespace orvandex {

// The lock file of a site: the file ".orvandex.lock" in `root_folder`.
std::u16string SiteLockPath(const std::u16string& root_folder);

struct LockedSite {
  std::unique_ptr<SiteLock> lock;  // held until this goes
  int finished_pages = 0;          // pages of an unfinished placing that this run put in place
  // The root, film and index folders, opened once before the lock is taken: the run's every call
  // in them works in these folders, whatever comes to stand under their names (a link to a
  // folder elsewhere) meanwhile. They go before the lock.
  std::unique_ptr<FolderPins> folders;
};

// The folders of the site at `root_folder` that runs write into, and so where a killed run can
// leave temporary files: the root folder and the index folder, in the platform's form.
std::vector<std::u16string> SiteWrittenFolders(const std::u16string& root_folder);

// When the temporary files of killed runs go: before LockSiteForRun returns, or when the run
// calls RemoveRunLeftovers itself (while it lists the film folder, say: nothing a run does before
// its first page is opened makes or needs a temporary file).
enum class LeftoverRemoval { kNow, kByTheRun };

// Throws Error naming the root folder when it is missing or another run holds its lock, naming
// the root, film or index folder where a symbolic link (on Windows a link or junction) stands, and
// Error naming the file when the unfinished placing cannot be finished (the site then stays
// as it is, and the next run tries again). Whichever command runs, the leftovers of every
// command go from all the site's written folders. The finishing yields inside each staged page
// it compares (kInsidePage), and the run yields once the site is taken (kSiteTaken); throws
// RunCancelled when a yield asks the run to stop.
LockedSite LockSiteForRun(const std::u16string& root_folder, FileSystem& files,
                          const YieldFn& yield = nullptr,
                          LeftoverRemoval leftovers = LeftoverRemoval::kNow);

// Removes the temporary files that killed runs of either command left in the site's written
// folders; a folder that cannot be listed keeps them for a later run. Never throws.
void RemoveRunLeftovers(const std::u16string& root_folder, FileSystem& files) noexcept;

}  // namespace orvandex
