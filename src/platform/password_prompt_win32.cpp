#include "platform/password_prompt.h"

#include "platform/codec.h"
#include "platform/native_path_win32.h"
#include "platform/windows_api.h"

namespace orvandex {

namespace {

// A password longer than this (in UTF-16 units) is cut here; the rest of its line is read and
// dropped.
constexpr size_t kMaxPasswordUnits = 4096;

// The character that Ctrl-Z at the start of a line gives: the end of the input.
constexpr wchar_t kEndOfInput = L'\x1a';

// Closes a handle when it goes out of scope.
struct HandleCloser {
  HANDLE handle;
  ~HandleCloser() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

HANDLE OpenConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

void Write(HANDLE output, std::wstring_view text) {
  DWORD written = 0;
  WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Reads one line in the console's line mode; nullopt when it ends the input (Ctrl-Z) or the
// read is stopped (Ctrl-C).
std::optional<std::wstring> ReadLine(HANDLE input) {
  std::wstring line;
  wchar_t buffer[512];
  for (;;) {
    DWORD got = 0;
    if (!ReadConsoleW(input, buffer, static_cast<DWORD>(std::size(buffer)), &got, nullptr) ||
        got == 0) {
      return std::nullopt;
    }
    const std::wstring_view piece(buffer, got);
    const size_t end = piece.find(L'\n');
    line.append(piece.substr(0, end).substr(0, kMaxPasswordUnits - line.size()));
    if (end != std::wstring_view::npos) break;
  }
  if (!line.empty() && line.back() == L'\r') line.pop_back();
  if (!line.empty() && line.front() == kEndOfInput) return std::nullopt;
  return line;
}

}  // namespace

std::optional<std::string> PromptForPassword(const std::string& prompt) {
  const HandleCloser input{OpenConsole(L"CONIN$")};
  const HandleCloser output{OpenConsole(L"CONOUT$")};
  DWORD shown = 0;
  if (input.handle == INVALID_HANDLE_VALUE || output.handle == INVALID_HANDLE_VALUE ||
      !GetConsoleMode(input.handle, &shown)) {
    return std::nullopt;
  }
  const DWORD hidden = (shown | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~ENABLE_ECHO_INPUT;
  if (!SetConsoleMode(input.handle, hidden)) return std::nullopt;
  Write(output.handle, Wide(Utf16(prompt)));
  const std::optional<std::wstring> line = ReadLine(input.handle);
  // The line end that the user typed is not shown either.
  Write(output.handle, L"\r\n");
  SetConsoleMode(input.handle, shown);
  if (!line) return std::nullopt;
  return Utf8(FromWide(*line));
}

}  // namespace orvandex
