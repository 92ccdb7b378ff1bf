/*
 * Forks a program into a session of its own, gathers what it writes and reaps it. The constructor
 * prepares the words and pipes, forks, and keeps in the test only the read ends of the two output
 * pipes. Wait() drains these until both have closed, then polls for the exit status under the same
 * deadline. The destructor kills and reaps a child that waited_ does not mark as reaped, and
 * closes the pipe ends still open.
 */
#include "test_support/session_program_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "test_support/exec_words_posix.h"

namespace orvandex::test_support {

namespace {

// How long a program may run before the test takes it for hung.
constexpr std::chrono::seconds kProgramBound{60};
constexpr int kPollMilliseconds = 50;

// Makes `fd` the standard stream `target` of the child; false when it cannot.
bool Become(int fd, int target) { return fd == target || ::dup2(fd, target) == target; }

}  // namespace

SessionProgram::SessionProgram(const std::filesystem::path& program,
                               const std::vector<std::string>& arguments,
                               const std::filesystem::path& folder,
                               const std::vector<std::string>& environment,
                               const std::string& terminal) {
  // Everything the child needs is made before the fork, which then only calls what is safe.
  const ExecWords exec(program, arguments, environment);
  const std::string folder_text = folder.string();
  // -1 marks an end that was not made: with a terminal there are no pipes, so out_ and err_ stay
  // -1 and Wait() has nothing to read.
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  // dup2 does not pass close-on-exec to its copies, so the standard streams outlive execve while
  // the original ends go. An in[1] kept by the program would stop its own input from ending.
  if (terminal.empty() && (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
                           ::pipe2(err, O_CLOEXEC) != 0)) {
    ADD_FAILURE() << "cannot make the pipes of the child";
  }

  pid_ = ::fork();
  if (pid_ == 0) {
    ::setsid();
    if (!terminal.empty()) {
      // A session leader without a terminal takes the first one it opens for its own.
      const int device = ::open(terminal.c_str(), O_RDWR);
      if (device < 0 || !Become(device, STDIN_FILENO) || !Become(device, STDOUT_FILENO) ||
          !Become(device, STDERR_FILENO)) {
        // _exit skips the exit handlers and unflushed buffers copied from the test. Wait() reports
        // 125 for the streams, 126 for the folder and 127 for a failed execve.
        _exit(125);
      }
      if (device > STDERR_FILENO) ::close(device);
    } else if (!Become(in[0], STDIN_FILENO) || !Become(out[1], STDOUT_FILENO) ||
               !Become(err[1], STDERR_FILENO)) {
      _exit(125);
    }
    if (!folder_text.empty() && ::chdir(folder_text.c_str()) != 0) _exit(126);
    ::execve(exec.program(), exec.argv(), exec.envp());
    _exit(127);
  }
  // While the test held a write end, read would never see the end of the output. Closing in[1] is
  // what ends the program's input.
  for (int fd : {in[0], in[1], out[1], err[1]}) {
    if (fd >= 0) ::close(fd);
  }
  out_ = out[0];
  err_ = err[0];
  if (pid_ < 0) ADD_FAILURE() << "cannot start " << program;
}

SessionProgram::~SessionProgram() {
  if (pid_ > 0 && !waited_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  for (int fd : {out_, err_}) {
    if (fd >= 0) ::close(fd);
  }
}

ProgramOutcome SessionProgram::Wait() {
  ProgramOutcome outcome;
  if (pid_ <= 0) return outcome;
  const auto give_up = std::chrono::steady_clock::now() + kProgramBound;
  // The pipes are read while the program runs, so that it never waits for room in one.
  for (;;) {
    pollfd open_ends[2];
    std::string* texts[2];
    nfds_t count = 0;
    for (auto [fd, text] : {std::pair{out_, &outcome.out}, std::pair{err_, &outcome.err}}) {
      if (fd < 0) continue;
      open_ends[count] = {fd, POLLIN, 0};
      texts[count++] = text;
    }
    if (count == 0 || std::chrono::steady_clock::now() > give_up) break;
    // A timeout or an interrupted poll goes round again, to look at the deadline.
    if (::poll(open_ends, count, kPollMilliseconds) <= 0) continue;
    for (nfds_t i = 0; i < count; ++i) {
      if (open_ends[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(open_ends[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(open_ends[i].fd);
        (open_ends[i].fd == out_ ? out_ : err_) = -1;
      }
    }
  }
  int status = 0;
  // A program can close its output and run on, and one on a terminal has no pipes, so its end is
  // polled for separately.
  while (!waited_) {
    const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
      waited_ = true;
      // Exit status 3 gives 3; death by a signal gives -1.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else if (ended < 0 && errno != EINTR) {
      ADD_FAILURE() << "lost the child " << pid_;
      break;
    } else if (std::chrono::steady_clock::now() > give_up) {
      ADD_FAILURE() << "the program did not end within " << kProgramBound.count() << " seconds";
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      waited_ = true;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
    }
  }
  outcome.status = status_;
  return outcome;
}

}  // namespace orvandex::test_support
