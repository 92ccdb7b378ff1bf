#include "platform/read_only_file_win32.h"

namespace orvandex {

DWORD ClearReadOnly(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0 ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return 0;
  }
  const DWORD writable = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  // A file with no other attribute is "normal", which the call wants said so.
  if (!SetFileAttributesW(path.c_str(), writable == 0 ? FILE_ATTRIBUTE_NORMAL : writable)) return 0;
  return attributes;
}

void RestoreAttributes(const std::wstring& path, DWORD attributes) {
  if (attributes != 0) SetFileAttributesW(path.c_str(), attributes);
}

}  // namespace orvandex
