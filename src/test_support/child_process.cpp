/*
 * Runs a program to its end with its output caught in files of a temporary folder, then reads them
 * back as text.
 */
#include "test_support/child_process.h"

#include <gtest/gtest.h>

#include "test_support/temp_folder.h"

namespace orvandex::test_support {

ProgramOutcome RunProgram(const std::filesystem::path& program,
                          const std::vector<std::string>& arguments,
                          const std::filesystem::path& folder,
                          const std::vector<std::string>& environment) {
  TempFolder outputs;
  const std::filesystem::path out = outputs.path() / "stdout.txt";
  const std::filesystem::path err = outputs.path() / "stderr.txt";
  ProgramOutcome outcome;
  {
    ChildProcess child(program, arguments, folder, environment, out, err);
    // The output is read only after this wait, when the program has ended and its own writing is
    // complete.
    outcome.status = child.Wait();
  }
  outcome.out = OutputText(outputs.Read("stdout.txt"));
  outcome.err = OutputText(outputs.Read("stderr.txt"));
  return outcome;
}

}  // namespace orvandex::test_support
