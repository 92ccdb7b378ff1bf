#include "platform/console.h"

#include <errno.h>
#include <unistd.h>

#include "platform/os_error.h"

namespace orvandex {

namespace {

// Straight to the file descriptor, without the C library's buffer, so that a full disk or a
// closed stream fails this call and not a flush at the exit that nobody checks.
void WriteAll(int descriptor, std::u16string_view name, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw OsError(name, written < 0 ? errno : EIO);
    text.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace

void WriteStandardOutput(std::string_view utf8) {
  WriteAll(STDOUT_FILENO, u"standard output", utf8);
}

void WriteStandardError(std::string_view utf8) { WriteAll(STDERR_FILENO, u"standard error", utf8); }

std::vector<std::string> CommandLineWords(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace orvandex
