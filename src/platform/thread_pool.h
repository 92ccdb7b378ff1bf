// ThreadPool: the worker threads over which one run spreads its work, started when the pool is
// made and stopped when it is destroyed (a run's pool is owned by RunThreads, run_threads.h).
// A thread that spreads work over the pool takes part in it: it does its own share, then every
// job of its own that no worker has begun, and waits only for jobs under way. Work spread from
// inside a job therefore finishes even when every worker is busy, however deep the nesting.
// Any number of threads may spread work over one pool at the same time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orvandex {

class ThreadPool {
 public:
  // Starts `workers` threads; with none, every caller does all of its work itself.
  explicit ThreadPool(int workers);
  // REQUIRES: no Spread under way.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // The workers of a run's pool: as many as there are cores, as a row-order run keeps them all
  // busy while the run's own thread mostly hands results over; none on a single core.
  static int WorkersForCores();

  // Calls own() on the calling thread and job(k) for k = 0 .. jobs - 1 on the workers, at the
  // same time; once own() has returned, the calling thread does each job that no worker has
  // begun. Returns when all are done, each having run once whatever the others threw. Rethrows
  // what own() threw, or else what the first (lowest k) failed job threw.
  void Spread(const std::function<void()>& own, size_t jobs,
              const std::function<void(size_t)>& job);

  int workers() const { return static_cast<int>(threads_.size()); }

  // The pool whose worker the calling thread is, or nullptr.
  static ThreadPool* OfThisThread();

  // The threads that all pools of the process have started so far.
  static long StartedThreads();

 private:
  struct Batch;

  void WorkUntilStopped();
  // REQUIRES: mutex_ held, batch.next < batch.count. Takes the batch's next job.
  size_t TakeJob(Batch& batch);
  static void RunJob(Batch& batch, size_t k);

  std::mutex mutex_;
  std::condition_variable job_queued_;
  std::deque<Batch*> queued_;  // the batches with jobs not yet taken, oldest first
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace orvandex
