// TaskbarProgress: the progress that the taskbar button of the window shows while a command or
// a publish runs (the shell's ITaskbarList3). Made once the window exists; without a shell (or COM)
// it shows nothing and every call is harmless. It lives as long as the window.
#pragma once

#include <cstdint>

#include "platform/windows_api.h"
// After windows.h, which it needs.
#include <shobjidl.h>

namespace orvandex {

class TaskbarProgress {
 public:
  // What the button was told last: its state and, for TBPF_NORMAL, how far the run is.
  struct State {
    TBPFLAG flag = TBPF_NOPROGRESS;
    uint64_t done = 0;
    uint64_t total = 0;
  };

  explicit TaskbarProgress(HWND window);
  ~TaskbarProgress();
  TaskbarProgress(const TaskbarProgress&) = delete;
  TaskbarProgress& operator=(const TaskbarProgress&) = delete;

  // A run has begun and has no measure yet (connecting, planning, listing the film pages).
  void ShowWaiting();
  // `done` of `total` (bytes sent, film pages read); a total of 0 shows the waiting state.
  void Show(uint64_t done, uint64_t total);
  // The run has ended: the button shows no progress.
  void End();

  // The state set last, whether or not a shell shows it (Wine shows no taskbar button).
  const State& state() const { return state_; }

 private:
  void Set(const State& state);

  HWND window_;
  ITaskbarList3* list_ = nullptr;  // nullptr: no shell to show it
  State state_;
};

}  // namespace orvandex
