#include "platform/interrupt.h"

#include <atomic>

#include "platform/windows_api.h"

namespace orvandex {

namespace {

constexpr int kInterruptStatus = 130;  // as a shell reports a program that Ctrl-C ended
constexpr int kTerminateStatus = 143;  // as a shell reports one that SIGTERM ended

// The system ends the process when the handler of a close, log-off or shutdown returns, and in
// any case some seconds after the event (5 for a closed console); the handler waits for the run
// a little less than that.
constexpr DWORD kLongestWaitMilliseconds = 4500;

std::atomic<int> first_status{0};
HANDLE handled = nullptr;  // set when the program is about to end after a request

BOOL WINAPI NoteControlEvent(DWORD event) {
  const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  int none = 0;
  first_status.compare_exchange_strong(none, interrupt ? kInterruptStatus : kTerminateStatus);
  if (!interrupt) WaitForSingleObject(handled, kLongestWaitMilliseconds);
  return TRUE;
}

}  // namespace

void CatchInterrupts() {
  handled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(NoteControlEvent, TRUE);
}

int InterruptStatus() { return first_status.load(); }

void InterruptHandled() {
  if (handled != nullptr) SetEvent(handled);
}

}  // namespace orvandex
