/*
 * Keeps a variable's old value while another is in force: the constructor reads it before
 * overwriting, and the destructor hands it, or nullptr for none, to SetEnvironmentVariable.
 */
#include "test_support/environment_variable.h"

#include <cstdlib>

namespace orvandex::test_support {

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::string name, const char* value)
    : name_(std::move(name)) {
  // Copied into a string at once, since the set that follows may invalidate the pointer from
  // getenv.
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  SetEnvironmentVariable(name_, value);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
  SetEnvironmentVariable(name_, old_ ? old_->c_str() : nullptr);
}

}  // namespace orvandex::test_support
