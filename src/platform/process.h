// The running process as the system numbers it.
#pragma once

#include <cstdint>

namespace orvandex {

// The system's number of this process.
uint64_t CurrentProcessId();

}  // namespace orvandex
