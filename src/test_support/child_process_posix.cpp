#include "test_support/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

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
  std::vector<std::string> words = {program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_words = environment;
  for (char** e = environ; *e != nullptr; ++e) env_words.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& word : env_words) envp.push_back(word.data());
  envp.push_back(nullptr);
  const std::string folder_text = folder.string();
  const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0 || err < 0) ADD_FAILURE() << "cannot create the output files of the child";

  handle_->pid = ::fork();
  if (handle_->pid == 0) {
    if (!folder_text.empty() && ::chdir(folder_text.c_str()) != 0) _exit(126);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::execve(argv[0], argv.data(), envp.data());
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

void ChildProcess::Interrupt(bool terminate) {
  if (handle_->pid > 0 && !handle_->waited) ::kill(handle_->pid, terminate ? SIGTERM : SIGINT);
}

int ChildProcess::Wait() {
  if (handle_->pid <= 0) return -1;
  if (!handle_->waited) {
    int status = 0;
    while (::waitpid(handle_->pid, &status, 0) < 0 && errno == EINTR) {
    }
    handle_->waited = true;
    handle_->status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return handle_->status;
}

}  // namespace orvandex::test_support
