/*
 * Turns a run's progress into a State and passes it through Set, which records it before telling
 * the shell's taskbar list, if there is one.
 */
#include "win32/taskbar_progress.h"

namespace orvandex {

TaskbarProgress::TaskbarProgress(HWND window) : window_(window) {
  ITaskbarList3* list = nullptr;
  if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&list)))) {
    return;
  }
  if (FAILED(list->HrInit())) {
    list->Release();
    return;
  }
  // Kept only once HrInit has succeeded, so a non-null list_ is ready for use and holds the one
  // reference that the destructor releases.
  list_ = list;
}

TaskbarProgress::~TaskbarProgress() {
  if (list_ != nullptr) list_->Release();
}

void TaskbarProgress::ShowWaiting() { Set({TBPF_INDETERMINATE, 0, 0}); }

void TaskbarProgress::Show(uint64_t done, uint64_t total) {
  if (total == 0) {
    ShowWaiting();
    return;
  }
  // Caps done at total: 120 of 100 becomes 100 of 100.
  Set({TBPF_NORMAL, done < total ? done : total, total});
}

void TaskbarProgress::End() { Set({TBPF_NOPROGRESS, 0, 0}); }

// The value goes before the state: a value set turns a button without progress to normal.
void TaskbarProgress::Set(const State& state) {
  state_ = state;
  if (list_ == nullptr) return;
  if (state.flag == TBPF_NORMAL) list_->SetProgressValue(window_, state.done, state.total);
  list_->SetProgressState(window_, state.flag);
}

}  // namespace orvandex
