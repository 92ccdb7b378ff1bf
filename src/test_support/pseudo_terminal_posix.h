// PseudoTerminal: a terminal for a program that a test starts (POSIX). The program writes to it
// as to a person's terminal; the test can hold that output back as Ctrl-S does, so that the
// program's next write to the terminal waits, let it go on as Ctrl-Q does, and read what came.
#pragma once

#include <string>

namespace orvandex::test_support {

class PseudoTerminal {
 public:
  // Output passes unchanged (no "\r" added before "\n"). Fails the test when the system gives
  // no pseudo-terminal.
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The terminal's device, to give a program as a standard stream.
  const std::string& path() const { return path_; }

  // From now on a write to the terminal waits until ResumeOutput().
  void HoldOutput();
  void ResumeOutput();

  // Types `keys` on the terminal's keyboard, as a person would.
  void Type(const std::string& keys);
  // True iff the terminal shows what is typed (its echo is on), as its program last set it.
  bool EchoesInput() const;

  // Everything written to the terminal. REQUIRES: every program given the terminal has ended.
  // The terminal can then be read no more.
  std::string ReadAll();

 private:
  int controller_ = -1;  // the side the test reads
  int device_ = -1;      // the program's side, held open by the test until ReadAll()
  std::string path_;
};

}  // namespace orvandex::test_support
