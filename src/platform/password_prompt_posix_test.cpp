// The password prompt on a terminal: a process of its own whose controlling terminal is a
// pseudo-terminal that the test types on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/password_prompt.h"
#include "test_support/pseudo_terminal_posix.h"

namespace orvandex {
namespace {

using test_support::PseudoTerminal;

constexpr char kPrompt[] = "Password for author@example.org: ";

// A child process in a session of its own that asks for a password, on `terminal` as its
// controlling terminal, or without any terminal when `terminal` is empty. The answer comes
// back through a pipe: "=" and the password, or "-" for none.
class PromptingChild {
 public:
  explicit PromptingChild(const std::string& terminal) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ends[0]);
      ::setsid();
      // A session leader without a terminal takes the first one it opens for its own.
      if (!terminal.empty() && ::open(terminal.c_str(), O_RDWR) < 0) _exit(2);
      const std::optional<std::string> password = PromptForPassword(kPrompt);
      const std::string answer = password ? "=" + *password : "-";
      _exit(::write(ends[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size())
                ? 0
                : 3);
    }
    ::close(ends[1]);
    answer_ = ends[0];
  }
  // A child that still waits (the test failed before it could answer) is killed.
  ~PromptingChild() {
    ::close(answer_);
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // The child's answer, once it has ended.
  std::optional<std::string> Answer() {
    std::string answer;
    char buffer[256];
    for (ssize_t n; (n = ::read(answer_, buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
    int status = -1;
    EXPECT_EQ(::waitpid(pid_, &status, 0), pid_);
    waited_ = true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    if (answer.starts_with('=')) return answer.substr(1);
    EXPECT_EQ(answer, "-");
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
  bool waited_ = false;
  int answer_ = -1;
};

// Waits until the program on `terminal` has turned its echo off.
bool WaitForEchoOff(const PseudoTerminal& terminal) {
  for (int i = 0; i < 1000; ++i) {
    if (!terminal.EchoesInput()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(PasswordPromptPosixTest, TypedLineComesBackWithoutBeingShown) {
  struct Row {
    std::string typed;
    std::optional<std::string> password;
  };
  const Row rows[] = {
      {"s3cret\n", "s3cret"},
      {"пароль с пробелом\n", "пароль с пробелом"},
      {"\n", ""},              // an empty password is one
      {"\x04", std::nullopt},  // Ctrl-D on an empty line ends the input
  };
  for (const Row& row : rows) {
    PseudoTerminal terminal;
    PromptingChild child(terminal.path());
    ASSERT_TRUE(WaitForEchoOff(terminal));
    terminal.Type(row.typed);
    EXPECT_EQ(child.Answer(), row.password) << row.typed;
    // The echo is on again, and the terminal shows the prompt and a line end, never the typing.
    EXPECT_TRUE(terminal.EchoesInput());
    EXPECT_EQ(terminal.ReadAll(), std::string(kPrompt) + "\n") << row.typed;
  }
}

TEST(PasswordPromptPosixTest, NoTerminalGivesNoPassword) {
  PromptingChild child("");
  EXPECT_EQ(child.Answer(), std::nullopt);
}

}  // namespace
}  // namespace orvandex
