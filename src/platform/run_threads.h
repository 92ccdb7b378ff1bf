// RunThreads: the one pool of worker threads of a run, made by the run's entry point ("Make
// Indexes", "Make search file", the check) for as long as the run lasts. Every place of the run
// that spreads work takes the pool from ThreadsOfRun(), on the run's thread and on the pool's
// own workers alike, so that a run starts its threads once, not once per spreading.
#pragma once

#include <optional>

#include "platform/thread_pool.h"

namespace orvandex {

class RunThreads {
 public:
  // Starts a pool of ThreadPool::WorkersForCores() workers for the run on the calling thread,
  // unless that thread already has one (a run's pool serves what the run calls, other runs'
  // entry points included).
  RunThreads();
  ~RunThreads();
  RunThreads(const RunThreads&) = delete;
  RunThreads& operator=(const RunThreads&) = delete;

 private:
  std::optional<ThreadPool> own_;
};

// The pool of the run under way on the calling thread, which is the run's own thread or one of
// the pool's workers. Outside a run, a pool without workers: the caller does all the work.
ThreadPool& ThreadsOfRun();

}  // namespace orvandex
