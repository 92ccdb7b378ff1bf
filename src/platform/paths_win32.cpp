#include "platform/paths.h"

#include <vector>

#include "platform/native_path_win32.h"
#include "platform/os_error.h"
#include "platform/windows_api.h"

namespace orvandex {

namespace {

constexpr std::wstring_view kLongPathPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";
constexpr std::wstring_view kNetworkPrefix = L"\\\\";

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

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

// The full path of `path`, of which only the folder part goes through the system's
// normalisation: the system takes a last name such as "aux.html", "nul.htm" or "com1.htm" for a
// device ("\\.\aux") and drops a last dot or blank, which would lose a page that a listing
// returned. The folder part holds the root folder and the site's own folder names.
std::wstring FullPathKeepingName(const std::wstring& path) {
  std::wstring folder;
  std::wstring name = path;
  const size_t separator = path.find_last_of(L"\\/");
  if (separator != std::wstring::npos) {
    folder = path.substr(0, separator + 1);
    name = path.substr(separator + 1);
  } else if (path.size() >= 2 && path[1] == L':') {  // "C:name": in the current folder of C:
    folder = path.substr(0, 2);
    name = path.substr(2);
  }
  if (name == L"." || name == L"..") return FullPath(path);
  std::wstring full = FullPath(folder.empty() ? std::wstring(L".") : folder);
  if (!full.empty() && !IsSeparator(full.back())) full += L'\\';
  return full + name;
}

// The system takes a long-path form as it is, a "/" in it as a character of a name: the
// separators of the names appended to such a root are made "\" (no name holds a "/").
std::wstring WithBackslashes(std::wstring path) {
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

}  // namespace

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

std::u16string FromWide(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

// A path of the device namespace ("\\.\C:\site") names the same file in the long-path form.
std::wstring WidePath(std::u16string_view path) {
  std::wstring wide = Wide(path);
  if (wide.empty()) return wide;
  if (wide.starts_with(kLongPathPrefix)) return WithBackslashes(std::move(wide));
  wide = FullPathKeepingName(wide);
  if (wide.starts_with(kDevicePrefix)) {
    return std::wstring(kLongPathPrefix) + wide.substr(kDevicePrefix.size());
  }
  if (wide.starts_with(kNetworkPrefix)) {
    return std::wstring(kLongUncPrefix) + wide.substr(kNetworkPrefix.size());
  }
  return std::wstring(kLongPathPrefix) + wide;
}

PathForm NativePathForm() { return PathForm::kWindows; }

// "files\" and "indexes/" both name the folder on Windows (WidePath hands both to the system
// with "\").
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
  std::wstring wide = Wide(path);
  if (wide.starts_with(kLongPathPrefix)) return FromWide(WithBackslashes(std::move(wide)));
  return FromWide(FullPathKeepingName(wide));
}

}  // namespace orvandex
