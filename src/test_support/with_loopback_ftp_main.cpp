// with_loopback_ftp COMMAND [ARGUMENTS...]: starts the loopback FTPES host of the window tests
// (pure-ftpd, TLS required, on free loopback ports) and runs COMMAND with the host named in
// ORVANDEX_TEST_FTP_HOST, as "PORT USER PASSWORD DISK CA", for a test program that cannot start
// the server itself: the Windows window tests under Wine. The host stops when the command has
// ended (and with this program, should it die). Where the host cannot run here, the command runs
// without it and its tests skip. The exit status is the command's.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "test_support/loopback_servers_posix.h"
#include "test_support/publish_test_host.h"

namespace {

using orvandex::test_support::FtpServer;

// Starts the server outside any test: its reports, which a test would get, are printed here.
// Null when it cannot run (`failed` false) or did not start (`failed` true).
std::unique_ptr<FtpServer> StartServer(bool& failed) {
  ::testing::TestPartResultArray results;
  std::unique_ptr<FtpServer> server;
  {
    const ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
    server = FtpServer::Start();
  }
  failed = false;
  for (int k = 0; k < results.size(); ++k) {
    const ::testing::TestPartResult& result = results.GetTestPartResult(k);
    failed = failed || result.failed();
    std::fprintf(stderr, "with_loopback_ftp: %s%s\n", result.skipped() ? "no host: " : "",
                 result.message());
  }
  return server;
}

// Runs the command and gives its exit status (128 + the signal when a signal ended it).
int Run(char** command) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    std::perror("with_loopback_ftp: fork");
    return 1;
  }
  if (child == 0) {
    ::execvp(command[0], command);
    std::fprintf(stderr, "with_loopback_ftp: cannot run %s\n", command[0]);
    ::_exit(127);
  }
  // A Ctrl-C goes to the command, and this program stays to stop the host after it.
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGQUIT, SIG_IGN);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      std::perror("with_loopback_ftp: waitpid");
      return 1;
    }
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: with_loopback_ftp COMMAND [ARGUMENTS...]\n");
    return 2;
  }
  bool failed = false;
  const std::unique_ptr<FtpServer> server = StartServer(failed);
  if (failed) return 1;
  if (server) {
    const std::string host = std::to_string(server->port()) + " " + server->user() + " " +
                             server->password() + " " + server->folder() + " " + server->ca_file();
    ::setenv(orvandex::test_support::kTestFtpHostVariable, host.c_str(), 1);
  }
  return Run(argv + 1);
}
