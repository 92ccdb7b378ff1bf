#include "platform/interrupt.h"

#include <signal.h>

#include <atomic>

namespace orvandex {

namespace {

// The exit status of a process that a signal ended: 128 + the signal's number.
constexpr int kSignalStatusBase = 128;

std::atomic<int> first_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void NoteSignal(int signal) {
  int none = 0;
  first_signal.compare_exchange_strong(none, signal);
}

}  // namespace

void CatchInterrupts() {
  struct sigaction action = {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  // A system call that the signal interrupts goes on, so that the run's own I/O is not broken
  // by it; the run stops at its next yield.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int InterruptStatus() {
  const int signal = first_signal.load();
  return signal == 0 ? 0 : kSignalStatusBase + signal;
}

void InterruptHandled() {}

}  // namespace orvandex
