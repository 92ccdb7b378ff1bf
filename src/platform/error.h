// Error: the one exception type of the core. It carries the file (or limit) concerned and the
// system's reason; the front ends show what() to the user.
#pragma once

#include <stdexcept>
#include <string>

namespace orvandex {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace orvandex
