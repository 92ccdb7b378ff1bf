/*
 * Answers with getpid, its signed pid_t cast to 64 bits.
 */
#include "platform/process.h"

#include <unistd.h>

namespace orvandex {

uint64_t CurrentProcessId() { return static_cast<uint64_t>(::getpid()); }

}  // namespace orvandex
