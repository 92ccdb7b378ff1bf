// SessionProgram: a program that a test starts in a session of its own (POSIX), as a login or a
// service starts one: either on a pseudo-terminal, which is then its controlling terminal and
// its three standard streams, or with no terminal at all and its standard streams on pipes. It
// sees exactly the environment it is given, none of the test's own.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support/child_process.h"

namespace orvandex::test_support {

class SessionProgram {
 public:
  // Starts `program` with `arguments` (UTF-8) in `folder`, with `environment` ("NAME=value")
  // as its whole environment, on the terminal device `terminal` (PseudoTerminal::path()) or,
  // when that is empty, without a terminal: its standard input then ends at once, and what it
  // writes is kept for Wait(). Fails the test when it cannot be started.
  SessionProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& folder, const std::vector<std::string>& environment,
                 const std::string& terminal);
  // Kills the program if it still runs.
  ~SessionProgram();
  SessionProgram(const SessionProgram&) = delete;
  SessionProgram& operator=(const SessionProgram&) = delete;

  // Waits for the program's end: its exit status (-1 when it did not exit by itself) and,
  // without a terminal, what it wrote to its standard output and error. A program that has not
  // ended within a minute is killed, and the test fails.
  ProgramOutcome Wait();

 private:
  pid_t pid_ = -1;
  bool waited_ = false;
  int status_ = -1;
  int out_ = -1;  // the test's ends of the pipes, without a terminal
  int err_ = -1;
};

}  // namespace orvandex::test_support
