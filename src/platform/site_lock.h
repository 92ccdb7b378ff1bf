// SiteLock: one run per site at a time. A run that writes holds the lock of its site, a lock file
// in the site's root folder, from before it reads anything until it ends. The lock is the
// operating system's advisory lock on that file, which the system drops when the process dies, so
// a killed run never leaves a site locked. A run that only reads (the check) never takes the lock
// and never makes the file: it only looks whether a run that writes holds it.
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
    kCreate,  // a run that writes: makes the lock file, and removes it again at the end
    kLook,    // a run that only reads: takes nothing, makes nothing, and holds nothing that could
              // refuse a run that writes; only looks whether one holds the lock now
  };

  struct Attempt {
    std::unique_ptr<SiteLock> lock;  // the lock taken (kCreate), or nothing; never for kLook
    bool held_elsewhere = false;     // another run holds the lock (kCreate: so nothing was taken)
  };
};

// The platform's lock, for the file systems (the core takes the lock through FileSystem::TryLock).
// kCreate: tries once to take the lock at `lock_path`, without waiting. It is not taken when
// another run (of any process, or another SiteLock of this one) holds it.
// kLook: tells whether a run that writes holds the lock at this moment, without taking it or
// holding anything a writing run's attempt meets: the lock file is opened only where it exists
// (no lock file: not held) and only for the moment of the look. A run that writes and starts at
// any moment of it gets its lock. A lock file being removed by a run that ends counts as held.
// Both throw Error naming the path when the lock file cannot be made or opened, and at once when
// what stands under its name is no ordinary file (a folder, a pipe, a link, which is never
// followed): NotALockFile.
SiteLock::Attempt LockSiteFile(const std::u16string& lock_path, SiteLock::Mode mode);

// "<path>: a folder stands where the site's lock file goes; remove it to use the site", for an
// entry of `kind` under the lock file's name.
Error NotALockFile(const std::u16string& lock_path, FileKind kind);

}  // namespace orvandex
