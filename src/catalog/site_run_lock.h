// LockSiteForRun: what a run that writes into a site does before anything else. It takes the
// site's lock, so that no second run writes the same site meanwhile; finishes the placing of a
// run that was killed (or failed) while it put its pages in place, so that the site's pages are
// all from one run again; and then removes the temporary files that a killed run left in the
// folders it writes.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/site_lock.h"

namespace orvandex {

// The lock file of a site: the file ".orvandex.lock" in `root_folder`.
std::u16string SiteLockPath(const std::u16string& root_folder);

struct LockedSite {
  std::unique_ptr<SiteLock> lock;  // held until this goes
  int finished_pages = 0;          // pages of an unfinished placing that this run put in place
};

// Throws Error naming the root folder when it is missing or another run holds its lock, and
// Error naming the file when the unfinished placing cannot be finished (the site then stays
// as it is, and the next run tries again).
LockedSite LockSiteForRun(const std::u16string& root_folder,
                          std::initializer_list<std::u16string> written_folders, FileSystem& files);

}  // namespace orvandex
