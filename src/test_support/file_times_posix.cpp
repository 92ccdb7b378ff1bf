/*
 * Sets and reads a file's modification time with utimensat and stat, converting between one
 * nanosecond count and the seconds and nanoseconds of a timespec. A refused call is recorded as a
 * test failure, which does not stop the test.
 */
#include "test_support/file_times.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace orvandex::test_support {

namespace {
constexpr int64_t kNanosecondsPerSecond = 1000000000;
}  // namespace

void SetModifiedTime(const std::filesystem::path& path, int64_t ns) {
  timespec times[2];
  times[0].tv_sec = 0;
  // Leaves the access time as it is; tv_sec is then ignored.
  times[0].tv_nsec = UTIME_OMIT;
  // For example, 1500000000 ns becomes 1 s and 500000000 ns.
  times[1].tv_sec = static_cast<time_t>(ns / kNanosecondsPerSecond);
  times[1].tv_nsec = static_cast<long>(ns % kNanosecondsPerSecond);
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
    ADD_FAILURE() << path << ": utimensat: " << std::strerror(errno);
  }
}

int64_t ModifiedTime(const std::filesystem::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    ADD_FAILURE() << path << ": stat: " << std::strerror(errno);
    return 0;
  }
  return static_cast<int64_t>(status.st_mtim.tv_sec) * kNanosecondsPerSecond +
         status.st_mtim.tv_nsec;
}

}  // namespace orvandex::test_support
