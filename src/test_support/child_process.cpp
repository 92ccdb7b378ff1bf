#include "test_support/child_process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "test_support/temp_folder.h"

namespace orvandex::testing {

namespace {

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace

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
    outcome.status = child.Wait();
  }
  outcome.out = ReadWhole(out);
  outcome.err = ReadWhole(err);
  return outcome;
}

}  // namespace orvandex::testing
