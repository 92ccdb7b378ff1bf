#include "platform/site_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/eintr_posix.h"
#include "platform/file_kind_posix.h"
#include "platform/native_path_posix.h"
#include "platform/os_error.h"
#include "platform/site_lock_at_posix.h"

namespace orvandex {

namespace {

// A run that removes the lock file at its end does so while it holds the lock, so another run
// may have opened the removed file and then locked it; it finds the name gone or leading to a
// new file and tries again. A few attempts are plenty: each needs another run to end meanwhile.
constexpr int kAttempts = 8;

class PosixSiteLock : public SiteLock {
 public:
  // `folder` is the lock's own descriptor of the folder the file is named in (AT_FDCWD for a
  // path from the working folder), so that the file goes from the folder it was made in even
  // when another name now leads elsewhere.
  PosixSiteLock(int fd, int folder, std::string name)
      : fd_(fd), folder_(folder), name_(std::move(name)) {}
  // The file goes while the lock is still held, so no other run can have taken the lock of the
  // file that goes and hold it as the site's: one that opened it meanwhile finds it no longer
  // named so once it has its lock, and tries again on a new file.
  ~PosixSiteLock() override {
    ::unlinkat(folder_, name_.c_str(), 0);
    ::close(fd_);  // drops the lock
    if (folder_ != AT_FDCWD) ::close(folder_);
  }
  PosixSiteLock(const PosixSiteLock&) = delete;
  PosixSiteLock& operator=(const PosixSiteLock&) = delete;

 private:
  int fd_;
  int folder_;
  std::string name_;
};

// True iff the descriptor's file is the one that `name` in `folder` names now.
bool StillNamed(int fd, int folder, const std::string& name) {
  struct stat open_file;
  struct stat named;
  return ::fstat(fd, &open_file) == 0 &&
         ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

// The lock is a record lock of the opened file (Linux's open file description lock) on the whole
// file, held for writing: as flock's, it belongs to the opening, not to the process, and the
// system drops it when the last descriptor of that opening closes (at the run's end, or its
// death); unlike flock's, a run that only reads can ask for it without taking it (F_OFD_GETLK).
struct flock WholeFile(short type) {
  struct flock region = {};
  region.l_type = type;
  region.l_whence = SEEK_SET;  // from the start, l_len 0: to any end; l_pid 0, as OFD locks need
  return region;
}

// Opens the lock file at `path` as `flags` say, which never follow a link (it could lead out of
// the site) and never wait (a pipe of that name would block a plain open); throws NotALockFile
// for what is no ordinary file. Returns -1 with errno set when the open fails for another reason.
int OpenLockFile(const std::u16string& lock_path, int folder, const std::string& name, int flags) {
  if (folder == kMissingFolder) {
    errno = ENOENT;
    return -1;
  }
  const int fd = RetryOnInterrupt([&] { return ::openat(folder, name.c_str(), flags, 0666); });
  if (fd < 0) {
    if (errno == ELOOP) throw NotALockFile(lock_path, FileKind::kSymbolicLink);
    if (errno == EISDIR) throw NotALockFile(lock_path, FileKind::kFolder);  // opened to write
    return fd;
  }
  struct stat st = {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const FileKind kind = FileKindOf(st.st_mode);
    ::close(fd);
    throw NotALockFile(lock_path, kind);
  }
  return fd;
}

// Whether a writing run holds the lock of the lock file at `path`. The file is opened read-only
// and never made; the test takes no lock, so a writing run that takes its lock meanwhile gets it.
// Closing the descriptor drops no lock of a run in this process either: that lock belongs to the
// run's own opening of the file.
SiteLock::Attempt LookAtLock(const std::u16string& lock_path, int folder, const std::string& name) {
  const int fd =
      OpenLockFile(lock_path, folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return {};  // no lock file, or no root folder (the run reports that)
    throw OsError(lock_path, errno);
  }
  struct flock region = WholeFile(F_RDLCK);
  const int result = ::fcntl(fd, F_OFD_GETLK, &region);
  const int error = errno;
  ::close(fd);
  if (result != 0) throw OsError(lock_path, error);
  return {nullptr, region.l_type != F_UNLCK};
}

}  // namespace

SiteLock::Attempt LockSiteFile(const std::u16string& lock_path, SiteLock::Mode mode) {
  return LockSiteFileAt(AT_FDCWD, NativeBytes(lock_path), lock_path, mode);
}

SiteLock::Attempt LockSiteFileAt(int folder, const std::string& name,
                                 const std::u16string& lock_path, SiteLock::Mode mode) {
  if (mode == SiteLock::Mode::kLook) return LookAtLock(lock_path, folder, name);
  const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const int fd = OpenLockFile(lock_path, folder, name, flags);
    if (fd < 0) throw OsError(lock_path, errno);
    struct flock region = WholeFile(F_WRLCK);
    if (RetryOnInterrupt([&] { return ::fcntl(fd, F_OFD_SETLK, &region); }) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EAGAIN || error == EACCES) return {nullptr, true};
      throw OsError(lock_path, error);
    }
    if (StillNamed(fd, folder, name)) {
      const int own_folder = folder == AT_FDCWD ? AT_FDCWD : ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
      if (own_folder == -1) {
        const int error = errno;
        ::close(fd);
        throw OsError(lock_path, error);
      }
      return {std::make_unique<PosixSiteLock>(fd, own_folder, name), false};
    }
    ::close(fd);
  }
  return {nullptr, true};
}

}  // namespace orvandex
