#include "platform/paths.h"

#include <errno.h>
#include <unistd.h>

#include <vector>

#include "platform/codec.h"
#include "platform/native_path_posix.h"
#include "platform/os_error.h"

namespace orvandex {

PathForm NativePathForm() { return PathForm::kPosix; }

std::u16string SystemRelativeName(std::u16string_view name) {
  std::u16string native(name);
  for (char16_t& c : native) {
    if (c == u'\\') c = u'/';
  }
  return native;
}

std::u16string AbsolutePath(std::u16string_view path) {
  if (!path.empty() && path[0] == u'/') return std::u16string(path);
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) throw OsError(u"the current folder", errno);
    buffer.resize(buffer.size() * 2);
  }
  std::u16string absolute = FromNativeBytes(buffer.data());
  if (path.empty()) return absolute;
  if (absolute.empty() || absolute.back() != u'/') absolute += u'/';
  absolute += path;
  return absolute;
}

std::string NativeBytes(std::u16string_view path) {
  // A byte of a name that was not UTF-8, as FromNativeBytes left it, is that byte again.
  return Utf8KeepingStrayBytes(path);
}

std::u16string FromNativeBytes(std::string_view bytes) {
  // Utf16 already keeps each byte that is not part of valid UTF-8 as U+DC00 + byte.
  return Utf16(bytes);
}

}  // namespace orvandex
