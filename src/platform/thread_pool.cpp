#include "platform/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <exception>

namespace orvandex {

namespace {

thread_local ThreadPool* worker_of = nullptr;
std::atomic<long> started_threads{0};

}  // namespace

// The jobs of one Spread. It lives on the spreading thread's stack: a worker takes a job and
// reports it finished under the pool's mutex, and the spreading thread returns only once every
// job is reported, so no worker touches a batch that is gone.
struct ThreadPool::Batch {
  Batch(const std::function<void(size_t)>& job, size_t count)
      : job(job), count(count), failures(count) {}

  const std::function<void(size_t)>& job;
  const size_t count;
  size_t next = 0;      // the next job to take; under the pool's mutex
  size_t finished = 0;  // under the pool's mutex
  std::vector<std::exception_ptr> failures;
  std::condition_variable all_finished;
};

ThreadPool::ThreadPool(int workers) {
  threads_.reserve(static_cast<size_t>(std::max(0, workers)));
  for (int t = 0; t < workers; ++t) {
    threads_.emplace_back([this] { WorkUntilStopped(); });
    started_threads.fetch_add(1);
  }
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  job_queued_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

int ThreadPool::WorkersForCores() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return cores > 1 ? cores : 0;
}

ThreadPool* ThreadPool::OfThisThread() { return worker_of; }

long ThreadPool::StartedThreads() { return started_threads.load(); }

void ThreadPool::Spread(const std::function<void()>& own, size_t jobs,
                        const std::function<void(size_t)>& job) {
  Batch batch(job, jobs);
  if (jobs > 0 && !threads_.empty()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queued_.push_back(&batch);
    }
    const size_t wake = std::min(jobs, threads_.size());
    for (size_t w = 0; w < wake; ++w) job_queued_.notify_one();
  }
  std::exception_ptr own_failure;
  try {
    own();
  } catch (...) {
    own_failure = std::current_exception();
  }
  // The jobs no worker has taken are done here; those under way are waited for.
  std::unique_lock<std::mutex> lock(mutex_);
  while (batch.next < batch.count) {
    const size_t k = TakeJob(batch);
    lock.unlock();
    RunJob(batch, k);
    lock.lock();
    ++batch.finished;
  }
  batch.all_finished.wait(lock, [&] { return batch.finished == batch.count; });
  lock.unlock();
  if (own_failure) std::rethrow_exception(own_failure);
  for (const std::exception_ptr& failure : batch.failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

void ThreadPool::WorkUntilStopped() {
  worker_of = this;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    job_queued_.wait(lock, [&] { return stopping_ || !queued_.empty(); });
    if (queued_.empty()) return;
    Batch& batch = *queued_.front();
    const size_t k = TakeJob(batch);
    lock.unlock();
    RunJob(batch, k);
    lock.lock();
    // Notified with the mutex held: the spreading thread cannot see the count and return
    // before this thread is done with the batch.
    if (++batch.finished == batch.count) batch.all_finished.notify_all();
  }
}

size_t ThreadPool::TakeJob(Batch& batch) {
  const size_t k = batch.next++;
  if (batch.next == batch.count) {
    const auto at = std::find(queued_.begin(), queued_.end(), &batch);
    if (at != queued_.end()) queued_.erase(at);
  }
  return k;
}

void ThreadPool::RunJob(Batch& batch, size_t k) {
  try {
    batch.job(k);
  } catch (...) {
    batch.failures[k] = std::current_exception();
  }
}

}  // namespace orvandex
