/*
 * Words the refusal that the POSIX and Windows locks share; the Error is returned, and the caller
 * throws it.
 */
#include "platform/site_lock.h"

#include "platform/codec.h"

namespace orvandex {

Error NotALockFile(const std::u16string& lock_path, FileKind kind) {
  return Error(Utf8(lock_path) + ": " + FileKindText(kind) +
               " stands where the site's lock file goes; remove it to use the site");
}

}  // namespace orvandex
