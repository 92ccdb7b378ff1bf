/*
 * Makes the link with symlink, which accepts a missing target but fails when the link's name is
 * already taken.
 */
#include "test_support/symbolic_link.h"

#include <unistd.h>

#include "platform/native_path_posix.h"

namespace orvandex::test_support {

bool MakeSymbolicLink(const std::u16string& target, const std::u16string& link) {
  return ::symlink(NativeBytes(target).c_str(), NativeBytes(link).c_str()) == 0;
}

}  // namespace orvandex::test_support
