// ScopedEnvironmentVariable: sets (or, for nullptr, unsets) one variable of the test's own
// environment, as the program reads it with getenv, and puts the old value back at the end.
#pragma once

#include <optional>
#include <string>

namespace orvandex::test_support {

class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(std::string name, const char* value);
  ~ScopedEnvironmentVariable();
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Sets or unsets a variable of the environment: the platform's part.
void SetEnvironmentVariable(const std::string& name, const char* value);

}  // namespace orvandex::test_support
