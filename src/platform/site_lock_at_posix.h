// The site's lock file found in a folder that the file system holds open (PinnedFolders), so
// that the lock is taken, and its file removed at the end, in the folder the run opened.
#pragma once

#include <string>

#include "platform/pinned_folders_posix.h"
#include "platform/site_lock.h"

namespace orvandex {

// As LockSiteFile, for the file `name` in the folder of the descriptor `folder` (AT_FDCWD: the
// path `name` from the working folder; kMissingFolder: a pinned folder that was missing, where
// nothing is found); errors name `lock_path`.
SiteLock::Attempt LockSiteFileAt(int folder, const std::string& name,
                                 const std::u16string& lock_path, SiteLock::Mode mode);

}  // namespace orvandex
