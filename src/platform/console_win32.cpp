#include "platform/console.h"

#include "platform/codec.h"
#include "platform/native_path_win32.h"
#include "platform/windows_api.h"

namespace orvandex {

namespace {

// On a console, as UTF-16 characters; anywhere else, the UTF-8 bytes as they are.
void WriteTo(DWORD which, std::string_view utf8) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring text = Wide(Utf16(utf8));
    DWORD written = 0;
    WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  while (!utf8.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) ||
        written == 0) {
      return;
    }
    utf8.remove_prefix(written);
  }
}

}  // namespace

void WriteStandardOutput(std::string_view utf8) { WriteTo(STD_OUTPUT_HANDLE, utf8); }

void WriteStandardError(std::string_view utf8) { WriteTo(STD_ERROR_HANDLE, utf8); }

std::vector<std::string> CommandLineWords(int argc, char** argv) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> utf8;
  for (int k = 0; k < count; ++k) utf8.push_back(Utf8(FromWide(words[k])));
  LocalFree(words);
  return utf8;
}

}  // namespace orvandex
