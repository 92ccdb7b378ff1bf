/*
 * Turns a path and error number into an Error, leaving text and momentariness to per-platform
 * functions.
 */
#include "platform/os_error.h"

#include "platform/codec.h"

namespace orvandex {

Error OsError(std::u16string_view path, int code) {
  return Error(Utf8(path) + ": " + OsErrorText(code),
               IsMomentaryOsError(code) ? Error::Cause::kMomentary : Error::Cause::kLasting);
}

}  // namespace orvandex
