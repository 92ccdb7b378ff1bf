#include "platform/console.h"

#include "platform/codec.h"
#include "platform/native_path_win32.h"
#include "platform/os_error.h"
#include "platform/windows_api.h"

namespace orvandex {

namespace {

// The bytes of `utf8` in the code page `code_page`; a character that the code page lacks comes
// out as the code page's own stand-in ("?").
std::string InCodePage(std::string_view utf8, UINT code_page) {
  if (code_page == CP_UTF8 || utf8.empty()) return std::string(utf8);
  const std::wstring text = Wide(Utf16(utf8));
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(code_page, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string(utf8);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(code_page, 0, text.data(), size, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

// `text` with every line ended by CR LF, as Windows programs write a text file: "type", Notepad
// and the shells' readers take it so. A line that ends with CR LF already keeps it.
std::string WithCrLf(std::string_view text) {
  std::string lines;
  lines.reserve(text.size() + text.size() / 16);
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\n' && (k == 0 || text[k - 1] != '\r')) lines += '\r';
    lines += text[k];
  }
  return lines;
}

// On a console, as UTF-16 characters. Into a file or a pipe, with CR LF line ends and in the
// console's output code page when the program has a console: that is how the shell that started
// it reads the output of a program (Windows PowerShell decodes it with [Console]::OutputEncoding,
// which follows that code page, and cmd.exe shows a file that `type` prints in it), and `chcp
// 65001` makes it UTF-8. Without a console (a program started detached, a service), as UTF-8. A
// program started without the stream at all has nobody to read it: the text goes nowhere, as no
// failure.
void WriteTo(DWORD which, std::u16string_view name, std::string_view utf8) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring text = Wide(Utf16(utf8));
    std::wstring_view rest = text;
    while (!rest.empty()) {
      DWORD written = 0;
      if (!WriteConsoleW(handle, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr)) {
        throw OsError(name, static_cast<int>(GetLastError()));
      }
      if (written == 0) throw OsError(name, ERROR_WRITE_FAULT);
      rest.remove_prefix(written);
    }
    return;
  }
  const UINT code_page = GetConsoleOutputCP();  // 0 without a console
  const std::string bytes = InCodePage(WithCrLf(utf8), code_page == 0 ? CP_UTF8 : code_page);
  std::string_view rest = bytes;
  while (!rest.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr)) {
      throw OsError(name, static_cast<int>(GetLastError()));
    }
    if (written == 0) throw OsError(name, ERROR_WRITE_FAULT);
    rest.remove_prefix(written);
  }
}

}  // namespace

void WriteStandardOutput(std::string_view utf8) {
  WriteTo(STD_OUTPUT_HANDLE, u"standard output", utf8);
}

void WriteStandardError(std::string_view utf8) {
  WriteTo(STD_ERROR_HANDLE, u"standard error", utf8);
}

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
