#include "platform/run_threads.h"

namespace orvandex {

namespace {

thread_local ThreadPool* run_pool = nullptr;

}  // namespace

RunThreads::RunThreads() {
  if (run_pool != nullptr || ThreadPool::OfThisThread() != nullptr) return;
  own_.emplace(ThreadPool::WorkersForCores());
  run_pool = &*own_;
}

RunThreads::~RunThreads() {
  if (own_) run_pool = nullptr;
}

ThreadPool& ThreadsOfRun() {
  if (run_pool != nullptr) return *run_pool;
  if (ThreadPool* pool = ThreadPool::OfThisThread()) return *pool;
  // Has no threads, so it is safe as a static: nothing to stop when the process ends.
  static ThreadPool without_workers(0);
  return without_workers;
}

}  // namespace orvandex
