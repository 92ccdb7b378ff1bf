// SiteLock: one run per site at a time. A run holds the lock of its site, a lock file in the
// site's root folder, from before it reads anything until it ends. The lock is the operating
// system's advisory lock on that file, which the system drops when the process dies, so a
// killed run never leaves a site locked.
#pragma once

#include <memory>
#include <string>

#include "platform/error.h"
#include "platform/file_kind.h"

namespace orvandex {

class SiteLock {
 public:
  virtual ~SiteLock() = default;

  enum class Mode {
    kCreate,    // a run that writes: makes the lock file, and removes it again at the end
    kExisting,  // a run that only reads: takes the lock only where the file exists already
  };

  struct Attempt {
    std::unique_ptr<SiteLock> lock;  // the lock taken, or nothing
    bool held_elsewhere = false;     // nothing because another run holds the lock
  };
};

// The platform's lock, for the file systems (the core takes the lock through FileSystem::TryLock).
// Tries once to take the lock at `lock_path`, without waiting. It is not taken when another run
// (of any process, or another SiteLock of this one) holds it, and, for kExisting, when there is
// no lock file. Throws Error naming the path when the lock file cannot be made or opened, and
// at once when what stands under its name is no ordinary file (a folder, a pipe, a link, which
// is never followed): NotALockFile.
SiteLock::Attempt LockSiteFile(const std::u16string& lock_path, SiteLock::Mode mode);

// "<path>: a folder stands where the site's lock file goes; remove it to use the site", for an
// entry of `kind` under the lock file's name.
Error NotALockFile(const std::u16string& lock_path, FileKind kind);

}  // namespace orvandex
