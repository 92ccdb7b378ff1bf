/*
 * Starts the child with fork and execve and follows it by its process number. The questions about
 * its signals and its blocked write are answered by reading Linux's text files under /proc, so
 * they describe one moment and a test may have to ask again. Once Wait has collected the exit
 * status, the waited flag stops further signals, because the system may give the number to another
 * process.
 */
#include "test_support/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>

#include "test_support/exec_words_posix.h"

namespace orvandex::test_support {

struct ChildProcess::Handle {
  pid_t pid = -1;
  bool waited = false;
  int status = -1;
};

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments,
                           const std::filesystem::path& folder,
                           const std::vector<std::string>& environment,
                           const std::filesystem::path& out_file,
                           const std::filesystem::path& err_file)
    : handle_(new Handle) {
  // Everything the child needs is made before the fork, which then only calls what is safe.
  std::vector<std::string> env_words = environment;
  // Copied after the given words, so for a name in both, the given entry stands first in the list.
  for (char** e = environ; *e != nullptr; ++e) env_words.emplace_back(*e);
  const ExecWords exec(program, arguments, std::move(env_words));
  const std::string folder_text = folder.string();
  // The close-on-exec flag drops this descriptor in the new program; the copies that dup2 makes do
  // not carry the flag and stay open.
  const int out =
      ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  const int err =
      ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  if (out < 0 || err < 0) ADD_FAILURE() << "cannot create the output files of the child";

  handle_->pid = ::fork();
  if (handle_->pid == 0) {
    // The child leaves by _exit, which skips the exit handlers and buffered output it copied from
    // the test. Wait in the parent then gives 126 for a folder that cannot be entered and 127 for
    // a program that cannot be executed.
    if (!folder_text.empty() && ::chdir(folder_text.c_str()) != 0) _exit(126);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::execve(exec.program(), exec.argv(), exec.envp());
    _exit(127);
  }
  ::close(out);
  ::close(err);
  if (handle_->pid < 0) ADD_FAILURE() << "cannot start " << program;
}

ChildProcess::~ChildProcess() {
  if (handle_->pid > 0 && !handle_->waited) {
    Kill();
    Wait();
  }
  delete handle_;
}

void ChildProcess::Kill() {
  if (handle_->pid > 0 && !handle_->waited) ::kill(handle_->pid, SIGKILL);
}

long ChildProcess::Id() const { return static_cast<long>(handle_->pid); }

namespace {

int SignalOf(ChildProcess::StopRequest request) {
  switch (request) {
    case ChildProcess::StopRequest::kInterrupt: return SIGINT;
    case ChildProcess::StopRequest::kTerminate: return SIGTERM;
    case ChildProcess::StopRequest::kHangUp: break;
  }
  return SIGHUP;
}

// The signals of the requests to stop, as a mask of /proc/ID/status (bit N-1 for signal N).
unsigned long long StopRequestMask() {
  // On Linux these signals are 2, 15 and 1, so the mask is 0x2 | 0x4000 | 0x1 = 0x4003.
  unsigned long long mask = 0;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) mask |= 1ULL << (signal - 1);
  return mask;
}

// The signal masks of the lines of /proc/ID/status whose names are in `fields`, or'ed; 0 when
// the process is gone.
unsigned long long SignalMaskOf(long id, std::initializer_list<std::string_view> fields) {
  std::ifstream status("/proc/" + std::to_string(id) + "/status");
  unsigned long long mask = 0;
  for (std::string line; std::getline(status, line);) {
    for (std::string_view field : fields) {
      // The colon has to follow the name at once, so a longer field name that begins the same is
      // not taken.
      if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
        mask |= std::stoull(line.substr(field.size() + 1), nullptr, 16);
      }
    }
  }
  return mask;
}

}  // namespace

void ChildProcess::Request(StopRequest request) {
  if (handle_->pid > 0 && !handle_->waited) ::kill(handle_->pid, SignalOf(request));
}

bool ChildProcess::CatchesStopRequests() const {
  return (SignalMaskOf(handle_->pid, {"SigCgt"}) & StopRequestMask()) == StopRequestMask();
}

bool ChildProcess::HasPendingStopRequest() const {
  // SigPnd holds what waits for the main thread alone, ShdPnd what waits for the whole process,
  // where kill puts a request.
  return (SignalMaskOf(handle_->pid, {"SigPnd", "ShdPnd"}) & StopRequestMask()) != 0;
}

// /proc/ID/syscall: the number of the call the main thread waits in and its arguments in hex,
// "write 0x2 ..." for a write to standard error.
bool ChildProcess::WaitsInWriteToStandardError() const {
  std::ifstream call("/proc/" + std::to_string(handle_->pid) + "/syscall");
  long number = -1;
  std::string descriptor;
  call >> number >> descriptor;
  // A thread that is not blocked has the word "running" there, which does not read as a number, so
  // the answer is false.
  return call && number == SYS_write && descriptor == "0x2";
}

std::string OutputText(std::string bytes) { return bytes; }

int ChildProcess::Wait() {
  if (handle_->pid <= 0) return -1;
  if (!handle_->waited) {
    int status = 0;
    while (::waitpid(handle_->pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Kept for later calls, as a child can be collected only once. Exit status 3 gives 3; an end
    // by SIGKILL gives -1.
    handle_->waited = true;
    handle_->status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return handle_->status;
}

}  // namespace orvandex::test_support
