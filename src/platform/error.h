// Error: the one exception type of the core. It carries the file (or limit) concerned and the
// system's reason; the front ends show what() to the user.
#pragma once

#include <stdexcept>
#include <string>

namespace orvandex {

class Error : public std::runtime_error {
 public:
  // How long the cause may last.
  enum class Cause {
    kLasting,    // trying again changes nothing
    kMomentary,  // another program holds the file for a moment (a sharing or lock violation)
  };

  explicit Error(const std::string& message, Cause cause = Cause::kLasting)
      : std::runtime_error(message), cause_(cause) {}

  // True iff the same call may succeed when tried again a moment later.
  bool momentary() const { return cause_ == Cause::kMomentary; }

 private:
  Cause cause_;
};

}  // namespace orvandex
