#include "test_support/symbolic_link.h"

#include "platform/native_path_win32.h"
#include "platform/windows_api.h"

namespace orvandex::test_support {

bool MakeSymbolicLink(const std::u16string& target, const std::u16string& link) {
  const std::wstring native = WidePath(link);
  if (!CreateSymbolicLinkW(native.c_str(), WidePath(target).c_str(),
                           SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    return false;
  }
  // Wine's call answers that it made the link, and makes nothing.
  const DWORD attributes = GetFileAttributesW(native.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace orvandex::test_support
