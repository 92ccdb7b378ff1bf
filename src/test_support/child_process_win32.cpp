#include "test_support/child_process.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codec.h"
#include "platform/native_path_win32.h"
#include "platform/windows_api.h"

namespace orvandex::test_support {

namespace {

// One word of a command line as CommandLineToArgvW reads it back: in double quotes, with
// backslashes before a quote doubled and the quote itself escaped.
std::wstring Quoted(const std::wstring& word) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    quoted.append(backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

// A file is made afresh; a named pipe ("\\.\pipe\NAME") that the test has made is joined as
// its writing end, which the system opens only as an existing one.
HANDLE OpenForChild(const std::filesystem::path& path) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  const bool pipe = path.native().starts_with(L"\\\\.\\pipe\\");
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     pipe ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

struct ChildProcess::Handle {
  HANDLE process = nullptr;
  bool waited = false;
  bool killed = false;
  int status = -1;
};

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments,
                           const std::filesystem::path& folder,
                           const std::vector<std::string>& environment,
                           const std::filesystem::path& out_file,
                           const std::filesystem::path& err_file)
    : handle_(new Handle) {
  std::wstring command_line = Quoted(program.wstring());
  for (const std::string& argument : arguments)
    command_line += L" " + Quoted(Wide(Utf16(argument)));
  // The test's own environment with the given variables added (a later one wins).
  std::wstring block;
  for (const std::string& variable : environment) block += Wide(Utf16(variable)) + L'\0';
  if (wchar_t* own = GetEnvironmentStringsW()) {
    for (const wchar_t* p = own; *p != L'\0'; p += wcslen(p) + 1) block += std::wstring(p) + L'\0';
    FreeEnvironmentStringsW(own);
  }
  block += L'\0';

  const HANDLE out = OpenForChild(out_file);
  const HANDLE err = OpenForChild(err_file);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION info = {};
  const std::wstring folder_text = folder.wstring();
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE,
                      CREATE_UNICODE_ENVIRONMENT, block.data(),
                      folder_text.empty() ? nullptr : folder_text.c_str(), &startup, &info)) {
    ADD_FAILURE() << "cannot start " << program << ": error " << GetLastError();
  } else {
    CloseHandle(info.hThread);
    handle_->process = info.hProcess;
  }
  CloseHandle(out);
  CloseHandle(err);
}

ChildProcess::~ChildProcess() {
  if (handle_->process != nullptr && !handle_->waited) {
    Kill();
    Wait();
  }
  if (handle_->process != nullptr) CloseHandle(handle_->process);
  delete handle_;
}

void ChildProcess::Kill() {
  if (handle_->process == nullptr || handle_->waited) return;
  handle_->killed = TerminateProcess(handle_->process, 1) != 0;
}

// A console program's Ctrl-C goes to every process of the console; the tests of requests to stop
// run on POSIX.
long ChildProcess::Id() const {
  return handle_->process == nullptr ? -1 : static_cast<long>(GetProcessId(handle_->process));
}

void ChildProcess::Request(StopRequest) { ADD_FAILURE() << "ChildProcess::Request is for POSIX"; }

bool ChildProcess::CatchesStopRequests() const {
  ADD_FAILURE() << "ChildProcess::CatchesStopRequests is for POSIX";
  return false;
}

bool ChildProcess::HasPendingStopRequest() const {
  ADD_FAILURE() << "ChildProcess::HasPendingStopRequest is for POSIX";
  return false;
}

bool ChildProcess::WaitsInWriteToStandardError() const {
  ADD_FAILURE() << "ChildProcess::WaitsInWriteToStandardError is for POSIX";
  return false;
}

std::string OutputText(std::string bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t k = 0; k < bytes.size(); ++k) {
    if (bytes[k] == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n') continue;
    text += bytes[k];
  }
  return text;
}

int ChildProcess::Wait() {
  if (handle_->process == nullptr) return -1;
  if (!handle_->waited) {
    WaitForSingleObject(handle_->process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(handle_->process, &code);
    handle_->waited = true;
    handle_->status = handle_->killed ? -1 : static_cast<int>(code);
  }
  return handle_->status;
}

}  // namespace orvandex::test_support
