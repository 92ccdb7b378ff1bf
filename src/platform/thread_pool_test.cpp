/*
 * Exercises ThreadPool with real threads: which jobs run and how often, which failure reaches the
 * caller, nested spreading, and the bookkeeping of threads. The two tests whose threads wait for
 * each other at a StartLine run inside FinishesWithin. Results are read after Spread returns, when
 * no job is still running.
 */
#include "platform/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_support/hang_guard.h"
#include "test_support/start_line.h"

namespace orvandex {
namespace {

using test_support::FinishesWithin;
using test_support::StartLine;

TEST(ThreadPoolTest, RunsTheOwnShareAndEveryJobOnce) {
  // With no workers the caller runs all the jobs itself; {3, 2} leaves a worker without a job, and
  // {3, 100} makes jobs queue.
  const struct {
    int workers;
    size_t jobs;
  } cases[] = {{0, 0}, {0, 5}, {1, 1}, {3, 0}, {3, 2}, {3, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.workers) + " workers, " + std::to_string(c.jobs) + " jobs");
    ThreadPool pool(c.workers);
    int own_runs = 0;
    // Jobs count from several threads, hence the atomics; own_runs is a plain int because own()
    // runs on the calling thread.
    std::vector<std::atomic<int>> runs(c.jobs);
    pool.Spread([&] { ++own_runs; }, c.jobs, [&](size_t k) { ++runs[k]; });
    EXPECT_EQ(own_runs, 1);
    for (size_t k = 0; k < c.jobs; ++k) EXPECT_EQ(runs[k].load(), 1) << "job " << k;
  }
}

TEST(ThreadPoolTest, HandsOnTheOwnFailureElseTheFirstFailedJobsAfterAllHaveRun) {
  const struct {
    bool own_fails;
    // Listed out of order in the second case: job 1 must win over job 3 by its index, whichever
    // fails first.
    std::vector<size_t> failing_jobs;
    std::string expected;
  } cases[] = {
      {true, {1, 3}, "own"},
      {false, {3, 1}, "job 1"},
      {false, {4}, "job 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    ThreadPool pool(2);
    std::atomic<int> jobs_run{0};
    const auto fails = [&](size_t k) {
      for (size_t failing : c.failing_jobs) {
        if (failing == k) return true;
      }
      return false;
    };
    try {
      pool.Spread(
          [&] {
            if (c.own_fails) throw std::runtime_error("own");
          },
          6,
          [&](size_t k) {
            ++jobs_run;
            if (fails(k)) throw std::runtime_error("job " + std::to_string(k));
          });
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), c.expected);
    }
    // A failure, even of own(), cancels nothing: all six jobs still run.
    EXPECT_EQ(jobs_run.load(), 6);
  }
}

// Every worker and the spreading thread are inside an outer job when each spreads again: only
// the spreading threads themselves are left to do the inner jobs. A pool whose callers wait idle
// for their queued jobs never ends here.
TEST(ThreadPoolTest, NestedSpreadingFinishesWhenEveryWorkerIsBusy) {
  FinishesWithin([] {
    constexpr int kWorkers = 2;
    constexpr size_t kInnerJobs = 8;
    ThreadPool pool(kWorkers);
    // Two workers and the spreading thread make three arrivals, so no inner Spread starts before
    // all three are occupied.
    StartLine all_busy(kWorkers + 1);
    std::atomic<int> inner_runs{0};
    const auto spread_again = [&] {
      all_busy.ArriveAndWait();
      pool.Spread([&] { ++inner_runs; }, kInnerJobs, [&](size_t) { ++inner_runs; });
    };
    pool.Spread(spread_again, kWorkers, [&](size_t) { spread_again(); });
    // Three outer shares each run one inner own() and eight inner jobs: 3 * 9 = 27.
    EXPECT_EQ(inner_runs.load(), (kWorkers + 1) * static_cast<int>(kInnerJobs + 1));
  });
}

TEST(ThreadPoolTest, StartsItsThreadsOnceForAllItsWork) {
  // The counter covers all pools of the process, so only its growth is compared.
  const long before = ThreadPool::StartedThreads();
  {
    ThreadPool pool(3);
    EXPECT_EQ(ThreadPool::StartedThreads() - before, 3);
    for (int round = 0; round < 50; ++round) {
      // Nested spreads reuse the same pool: 50 rounds of 10 jobs make 500 inner spreads without a
      // new thread.
      pool.Spread([] {}, 10, [&](size_t) { pool.Spread([] {}, 2, [](size_t) {}); });
    }
  }
  EXPECT_EQ(ThreadPool::StartedThreads() - before, 3);
}

TEST(ThreadPoolTest, AWorkerKnowsItsPool) {
  FinishesWithin([] {
    ThreadPool pool(2);
    EXPECT_EQ(ThreadPool::OfThisThread(), nullptr);
    // The third arrival is own(), which keeps the calling thread from taking a job before both
    // workers have one.
    StartLine all_busy(3);
    std::vector<ThreadPool*> seen(2);
    pool.Spread([&] { all_busy.ArriveAndWait(); }, 2,
                [&](size_t k) {
                  all_busy.ArriveAndWait();  // both jobs on workers, not on this thread
                  seen[k] = ThreadPool::OfThisThread();
                });
    EXPECT_EQ(seen[0], &pool);
    EXPECT_EQ(seen[1], &pool);
  });
}

}  // namespace
}  // namespace orvandex
