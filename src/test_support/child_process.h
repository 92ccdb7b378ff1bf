// ChildProcess: a program that a test starts, with its standard output and standard error going
// to files, so that the test can run the command line as a script would, or end a run the way a
// power cut or "kill -9" would.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvandex::test_support {

class ChildProcess {
 public:
  // Starts `program` with `arguments` (UTF-8) in `folder`, with `environment` ("NAME=value")
  // added to the test's own, standard output to `out_file` and standard error to `err_file`
  // (files; on POSIX also /dev/full or a pseudo-terminal, which the test does not take for its
  // own controlling terminal; on Windows also a named pipe that the test has made).
  // Fails the test when it cannot be started.
  ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& folder, const std::vector<std::string>& environment,
               const std::filesystem::path& out_file, const std::filesystem::path& err_file);
  // Kills the program if it still runs.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Ends the program at once; it gets no chance to clean up.
  void Kill();
  // The system's requests to stop a program: SIGINT (Ctrl-C), SIGTERM, SIGHUP (POSIX).
  enum class StopRequest { kInterrupt, kTerminate, kHangUp };
  // Sends the program `request` (POSIX).
  void Request(StopRequest request);
  // Asks the program to stop, as Ctrl-C (SIGINT) or, with `terminate`, SIGTERM does (POSIX).
  void Interrupt(bool terminate) {
    Request(terminate ? StopRequest::kTerminate : StopRequest::kInterrupt);
  }
  // True iff the program has handlers of its own for every request to stop, so that one sent
  // now is answered by the program and not by the system (as Linux tells in /proc).
  bool CatchesStopRequests() const;
  // True iff a request sent to the program has not reached it yet (as Linux tells in /proc).
  bool HasPendingStopRequest() const;
  // True iff the program's main thread waits in a write to its standard error, as a write to
  // a terminal whose output is held does (as Linux tells in /proc).
  bool WaitsInWriteToStandardError() const;
  // The system's number of the process.
  long Id() const;
  // Waits for the end of the program: its exit status, or -1 when it did not exit by itself.
  int Wait();

 private:
  struct Handle;
  Handle* handle_;
};

// What a program wrote, as text: its lines end with "\n" here, whichever line end it wrote (on
// Windows it ends them with CR LF in a file or a pipe; a test of the line ends reads the files
// of a ChildProcess itself).
struct ProgramOutcome {
  int status = -1;
  std::string out;
  std::string err;
};

// The bytes of a program's output with the platform's line end read as "\n".
std::string OutputText(std::string bytes);

// Runs `program` to its end in `folder` and gives its exit status and output.
ProgramOutcome RunProgram(const std::filesystem::path& program,
                          const std::vector<std::string>& arguments,
                          const std::filesystem::path& folder,
                          const std::vector<std::string>& environment = {});

}  // namespace orvandex::test_support
