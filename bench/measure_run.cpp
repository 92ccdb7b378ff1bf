// measure-run: runs one command and records how long it took and how much memory it held at
// most, for the benchmark script (no package like GNU time needed).
//
// Usage: measure-run RESULT_FILE COMMAND [ARGUMENTS...]
//   Runs COMMAND with its output passed through, then writes one line to RESULT_FILE:
//   "SECONDS PEAK_KB EXIT_STATUS" (wall-clock seconds, the command's maximum resident set size
//   in KiB, and its exit status, 128 + the signal number when a signal ended it).
//   Exits with the command's exit status.

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: measure-run RESULT_FILE COMMAND [ARGUMENTS...]\n");
    return 2;
  }
  std::FILE* result = std::fopen(argv[1], "w");
  if (result == nullptr) {
    std::fprintf(stderr, "measure-run: %s: %s\n", argv[1], std::strerror(errno));
    return 2;
  }

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::fprintf(stderr, "measure-run: fork: %s\n", std::strerror(errno));
    return 2;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::fprintf(stderr, "measure-run: %s: %s\n", argv[2], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::fprintf(stderr, "measure-run: wait4: %s\n", std::strerror(errno));
      return 2;
    }
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

  const int exit_status = WIFEXITED(status)     ? WEXITSTATUS(status)
                          : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                                : 1;
  long peak_kb = usage.ru_maxrss;  // KiB on Linux and the BSDs
#ifdef __APPLE__
  peak_kb /= 1024;  // bytes there
#endif
  std::fprintf(result, "%.6f %ld %d\n", elapsed.count(), peak_kb, exit_status);
  if (std::fclose(result) != 0) {
    std::fprintf(stderr, "measure-run: %s: %s\n", argv[1], std::strerror(errno));
    return 2;
  }
  return exit_status;
}
