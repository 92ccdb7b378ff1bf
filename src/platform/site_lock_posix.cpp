#include "platform/site_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/eintr_posix.h"
#include "platform/file_kind_posix.h"
#include "platform/native_path_posix.h"
#include "platform/os_error.h"

namespace orvandex {

namespace {

// A run that removes the lock file at its end does so while it holds the lock, so another run
// may have opened the removed file and then locked it; it finds the name gone or leading to a
// new file and tries again. A few attempts are plenty: each needs another run to end meanwhile.
constexpr int kAttempts = 8;

class PosixSiteLock : public SiteLock {
 public:
  PosixSiteLock(int fd, std::string path, bool remove_at_end)
      : fd_(fd), path_(std::move(path)), remove_at_end_(remove_at_end) {}
  ~PosixSiteLock() override {
    if (remove_at_end_) ::unlink(path_.c_str());
    ::close(fd_);  // drops the lock
  }
  PosixSiteLock(const PosixSiteLock&) = delete;
  PosixSiteLock& operator=(const PosixSiteLock&) = delete;

 private:
  int fd_;
  std::string path_;
  bool remove_at_end_;
};

// True iff the descriptor's file is the one the path names now.
bool StillNamed(int fd, const std::string& path) {
  struct stat open_file;
  struct stat named;
  return ::fstat(fd, &open_file) == 0 && ::stat(path.c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

}  // namespace

SiteLock::Attempt LockSiteFile(const std::u16string& lock_path, SiteLock::Mode mode) {
  const std::string path = NativeBytes(lock_path);
  // The lock file is never followed through a link (which could lead out of the site) and
  // opened without waiting (a pipe of that name would block a plain open).
  const int flags = (mode == SiteLock::Mode::kCreate ? O_RDWR | O_CREAT : O_RDONLY) | O_NOFOLLOW |
                    O_NONBLOCK | O_CLOEXEC;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const int fd = RetryOnInterrupt([&] { return ::open(path.c_str(), flags, 0666); });
    if (fd < 0) {
      if (mode == SiteLock::Mode::kExisting && errno == ENOENT) return {};
      if (errno == ELOOP) throw NotALockFile(lock_path, FileKind::kSymbolicLink);
      if (errno == EISDIR) throw NotALockFile(lock_path, FileKind::kFolder);  // opened to write
      throw OsError(lock_path, errno);
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      const FileKind kind = FileKindOf(st.st_mode);
      ::close(fd);
      throw NotALockFile(lock_path, kind);
    }
    if (RetryOnInterrupt([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK) return {nullptr, true};
      throw OsError(lock_path, error);
    }
    if (StillNamed(fd, path)) {
      return {std::make_unique<PosixSiteLock>(fd, path, mode == SiteLock::Mode::kCreate), false};
    }
    ::close(fd);
    if (mode == SiteLock::Mode::kExisting) return {};  // the run that held it has ended meanwhile
  }
  return {nullptr, true};
}

}  // namespace orvandex
