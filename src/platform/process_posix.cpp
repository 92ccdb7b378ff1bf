#include <unistd.h>

#include "platform/process.h"

namespace orvandex {

uint64_t CurrentProcessId() { return static_cast<uint64_t>(::getpid()); }

}  // namespace orvandex
