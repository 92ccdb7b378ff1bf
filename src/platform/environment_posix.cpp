/*
 * Reads the process environment through getenv.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace orvandex {

std::optional<std::string> EnvironmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  // Copied, since a later setenv may invalidate the pointer.
  return std::string(value);
}

}  // namespace orvandex
