/*
 * Sets a variable with the C library's setenv, or removes it with unsetenv when the value is null.
 */
#include "test_support/environment_variable.h"

#include <stdlib.h>

namespace orvandex::test_support {

void SetEnvironmentVariable(const std::string& name, const char* value) {
  if (value != nullptr) {
    // The 1 makes setenv replace a value that is already there.
    setenv(name.c_str(), value, 1);
  } else {
    unsetenv(name.c_str());
  }
}

}  // namespace orvandex::test_support
