/*
 * Answers with GetCurrentProcessId, whose 32-bit DWORD widens to uint64_t unchanged.
 */
#include "platform/process.h"

#include "platform/windows_api.h"

namespace orvandex {

uint64_t CurrentProcessId() { return GetCurrentProcessId(); }

}  // namespace orvandex
