// LockSiteForRun: what a run that writes into a site does before anything else. It takes the
// site's lock, so that no second run writes the same site meanwhile, and then removes the
// temporary files that a killed run left in the folders it writes.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/site_lock.h"

namespace orvandex {

// The lock file of a site: the file ".orvandex.lock" in `root_folder`.
std::u16string SiteLockPath(const std::u16string& root_folder);

// Holds the lock until the returned object goes. Throws Error naming the root folder when it is
// missing or another run holds its lock.
std::unique_ptr<SiteLock> LockSiteForRun(const std::u16string& root_folder,
                                         std::initializer_list<std::u16string> written_folders,
                                         FileSystem& files);

}  // namespace orvandex
