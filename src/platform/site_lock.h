// SiteLock: one run per site at a time. A run holds the lock of its site, a lock file in the
// site's root folder, from before it reads anything until it ends. The lock is the operating
// system's advisory lock on that file, which the system drops when the process dies, so a
// killed run never leaves a site locked.
#pragma once

#include <memory>
#include <string>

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
// no lock file. Throws Error naming the path when the lock file cannot be made or opened.
SiteLock::Attempt LockSiteFile(const std::u16string& lock_path, SiteLock::Mode mode);

}  // namespace orvandex
