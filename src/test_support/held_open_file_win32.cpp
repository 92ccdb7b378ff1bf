/*
 * The constructor opens the file with share mode 0, and the handle is closed by the releaser
 * thread if ReleaseAfter() started one, otherwise by the destructor.
 */
#include "test_support/held_open_file_win32.h"

#include <gtest/gtest.h>

#include "platform/codec.h"
#include "platform/native_path_win32.h"
#include "platform/windows_api.h"

namespace orvandex::test_support {

HeldOpenFile::HeldOpenFile(const std::u16string& path)
    : handle_(CreateFileW(WidePath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {
  if (handle_ == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot hold " << Utf8(path) << " open: error " << GetLastError();
  }
}

HeldOpenFile::~HeldOpenFile() {
  if (releaser_.joinable()) {
    // Waits out any remaining delay; the thread closes the handle, so closing it here would be a
    // second close.
    releaser_.join();
  } else if (handle_ != INVALID_HANDLE_VALUE) {
    CloseHandle(handle_);
  }
}

void HeldOpenFile::ReleaseAfter(std::chrono::milliseconds delay) {
  const HANDLE handle = handle_;
  // Call once per object: assigning over a joinable thread terminates the program.
  releaser_ = std::thread([handle, delay] {
    std::this_thread::sleep_for(delay);
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  });
}

}  // namespace orvandex::test_support
