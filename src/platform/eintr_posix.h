// RetryOnInterrupt: a POSIX call made again for as long as a signal interrupts it (EINTR), as a
// call that the system restarts by itself would be.
#pragma once

#include <errno.h>

namespace orvandex {

// Returns what `call` returned the first time it did not fail with EINTR; a failure's errno is
// left as the call set it. `call` returns -1 on failure, as the system calls do.
template <typename Call>
auto RetryOnInterrupt(Call&& call) -> decltype(call()) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace orvandex
