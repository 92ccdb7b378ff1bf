// ExecWords: a program's command line and environment in the form execve takes them, made before
// a fork, so that the child calls only what is safe there.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvandex::test_support {

class ExecWords {
 public:
  ExecWords(const std::filesystem::path& program, const std::vector<std::string>& arguments,
            std::vector<std::string> environment)
      : words_{program.string()}, environment_(std::move(environment)) {
    words_.insert(words_.end(), arguments.begin(), arguments.end());
    for (std::string& word : words_) argv_.push_back(word.data());
    argv_.push_back(nullptr);
    for (std::string& word : environment_) envp_.push_back(word.data());
    envp_.push_back(nullptr);
  }
  ExecWords(const ExecWords&) = delete;
  ExecWords& operator=(const ExecWords&) = delete;

  const char* program() const { return argv_[0]; }
  char* const* argv() const { return argv_.data(); }
  char* const* envp() const { return envp_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<std::string> environment_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

}  // namespace orvandex::test_support
