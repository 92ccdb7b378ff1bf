// The modification time of a file as the tests force it (utimensat, SetFileTime), in
// nanoseconds since 1970-01-01 UTC, for the tests of runs that must see through a time that
// was put back or a rewrite within one time-stamp tick. Fails the test when the system refuses.
#pragma once

#include <cstdint>
#include <filesystem>

namespace orvandex::test_support {

// Sets the modification time of `path`, at the platform's resolution (1 ns on POSIX, 100 ns on
// Windows), leaving its bytes alone.
void SetModifiedTime(const std::filesystem::path& path, int64_t ns);
int64_t ModifiedTime(const std::filesystem::path& path);

}  // namespace orvandex::test_support
