#include "platform/paths.h"

#include <vector>

#include "platform/native_path_win32.h"
#include "platform/os_error.h"
#include "platform/windows_api.h"

namespace orvandex {

namespace {

constexpr std::wstring_view kLongPathPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";

// The full path of `path` by GetFullPathNameW: separators made "\", "." and ".." resolved.
std::wstring FullPath(const std::wstring& path) {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD n =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (n == 0) return path;  // left to the call that uses it to report
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    buffer.resize(n + 1);
  }
}

}  // namespace

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

std::u16string FromWide(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

std::wstring WidePath(std::u16string_view path) {
  std::wstring wide = Wide(path);
  if (wide.empty() || wide.starts_with(kLongPathPrefix)) return wide;
  wide = FullPath(wide);
  if (wide.starts_with(L"\\\\")) return std::wstring(kLongUncPrefix) + wide.substr(2);
  return std::wstring(kLongPathPrefix) + wide;
}

PathForm NativePathForm() { return PathForm::kWindows; }

// "files\" and "indexes/" both name the folder on Windows.
std::u16string SystemRelativeName(std::u16string_view name) { return std::u16string(name); }

std::u16string AbsolutePath(std::u16string_view path) {
  if (path.empty()) {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
      const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
      if (n == 0) throw OsError(u"the current folder", static_cast<int>(GetLastError()));
      if (n < buffer.size()) return FromWide(std::wstring_view(buffer.data(), n));
      buffer.resize(n + 1);
    }
  }
  return FromWide(FullPath(Wide(path)));
}

}  // namespace orvandex
