#include "test_support/environment_variable.h"

#include <stdlib.h>

namespace orvandex::test_support {

// The C library's own copy of the environment, which getenv reads; an empty value removes the
// variable.
void SetEnvironmentVariable(const std::string& name, const char* value) {
  _putenv_s(name.c_str(), value != nullptr ? value : "");
}

}  // namespace orvandex::test_support
