#include "test_support/pseudo_terminal_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

namespace orvandex::test_support {

PseudoTerminal::PseudoTerminal() {
  controller_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (controller_ < 0 || ::grantpt(controller_) != 0 || ::unlockpt(controller_) != 0) {
    ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
    return;
  }
  path_ = ::ptsname(controller_);
  device_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios settings = {};
  if (device_ < 0 || ::tcgetattr(device_, &settings) != 0) {
    ADD_FAILURE() << "cannot open " << path_ << ": " << std::strerror(errno);
    return;
  }
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  ::tcsetattr(device_, TCSANOW, &settings);
}

PseudoTerminal::~PseudoTerminal() {
  if (device_ >= 0) ::close(device_);
  if (controller_ >= 0) ::close(controller_);
}

// tcflow on the program's side stops the terminal's output at once, as Ctrl-S typed there would
// once the terminal had read it.
void PseudoTerminal::HoldOutput() { EXPECT_EQ(::tcflow(device_, TCOOFF), 0); }

void PseudoTerminal::ResumeOutput() { EXPECT_EQ(::tcflow(device_, TCOON), 0); }

void PseudoTerminal::Type(const std::string& keys) {
  EXPECT_EQ(::write(controller_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

bool PseudoTerminal::EchoesInput() const {
  termios settings = {};
  EXPECT_EQ(::tcgetattr(device_, &settings), 0);
  return (settings.c_lflag & ECHO) != 0;
}

std::string PseudoTerminal::ReadAll() {
  // Once no program holds the device, the controller gives what was written and then EIO.
  if (device_ >= 0) ::close(device_);
  device_ = -1;
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(controller_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

}  // namespace orvandex::test_support
