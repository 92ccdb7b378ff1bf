#include "platform/os_error.h"

#include "platform/codec.h"

namespace orvandex {

Error OsError(std::u16string_view path, int code) {
  return Error(Utf8(path) + ": " + OsErrorText(code));
}

}  // namespace orvandex
