/*
 * Asks Windows for the variable with a buffer that grows until the value fits.
 */
#include "platform/environment.h"

#include <vector>

#include "platform/codec.h"
#include "platform/native_path_win32.h"
#include "platform/windows_api.h"

namespace orvandex {

std::optional<std::string> EnvironmentVariable(const std::string& name) {
  const std::wstring wide_name = Wide(Utf16(name));
  std::vector<wchar_t> buffer(256);
  for (;;) {
    // An empty value and a failure both return 0, and a successful call need not clear an older
    // error.
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(wide_name.c_str(), buffer.data(),
                                            static_cast<DWORD>(buffer.size()));
    if (n == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (n < buffer.size()) return Utf8(FromWide(std::wstring_view(buffer.data(), n)));
    // When the buffer is too small, n counts the terminator: 300 characters give 301, and the
    // buffer becomes 302.
    buffer.resize(n + 1);
  }
}

}  // namespace orvandex
