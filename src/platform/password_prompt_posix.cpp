#include "platform/password_prompt.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/eintr_posix.h"
#include "platform/interrupt.h"

namespace orvandex {

namespace {

// A password longer than this is cut here; the rest of its line is read and dropped.
constexpr size_t kMaxPasswordBytes = 4096;

// How often a wait for the typed line looks whether the program was asked to stop: a request
// caught by the program does not end the wait by itself (its handler restarts the read).
constexpr int kInterruptCheckMilliseconds = 100;

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = RetryOnInterrupt([&] { return ::write(fd, text.data(), text.size()); });
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

// Waits until the terminal `fd` has a line (or the end of its input) to read; false when the
// program was asked to stop meanwhile.
bool WaitForInput(int fd) {
  for (;;) {
    if (InterruptStatus() != 0) return false;
    pollfd wanted = {fd, POLLIN, 0};
    const int ready = ::poll(&wanted, 1, kInterruptCheckMilliseconds);
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0) return true;
  }
}

// Reads one line from the terminal `fd` (in its line mode, a read gives at most one line);
// nullopt when the input ends before any line end and nothing was typed, or the wait is stopped.
std::optional<std::string> ReadLine(int fd) {
  std::string line;
  char buffer[512];
  for (;;) {
    if (!WaitForInput(fd)) return std::nullopt;
    const ssize_t n = RetryOnInterrupt([&] { return ::read(fd, buffer, sizeof buffer); });
    if (n < 0) return std::nullopt;
    if (n == 0) {
      // Ctrl-D: on an empty line the input ends; after some typing it ends the password.
      if (line.empty()) return std::nullopt;
      return line;
    }
    const std::string_view got(buffer, static_cast<size_t>(n));
    const size_t end = got.find('\n');
    line.append(got.substr(0, end).substr(0, kMaxPasswordBytes - line.size()));
    if (end != std::string_view::npos) break;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::optional<std::string> PromptForPassword(const std::string& prompt) {
  const int fd = RetryOnInterrupt([] { return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); });
  if (fd < 0) return std::nullopt;
  termios shown = {};
  if (::tcgetattr(fd, &shown) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  // Echo off before the prompt shows, so that nothing typed after it is seen (what was typed
  // ahead is dropped); the line end that the user types is not shown either, so one is written
  // after the line.
  termios hidden = shown;
  hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
  hidden.c_lflag |= ICANON;
  RetryOnInterrupt([&] { return ::tcsetattr(fd, TCSAFLUSH, &hidden); });
  WriteAll(fd, prompt);
  const std::optional<std::string> password = ReadLine(fd);
  WriteAll(fd, "\n");
  RetryOnInterrupt([&] { return ::tcsetattr(fd, TCSANOW, &shown); });
  ::close(fd);
  return password;
}

}  // namespace orvandex
