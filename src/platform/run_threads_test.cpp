#include "platform/run_threads.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/parallel.h"
#include "platform/parallel_sort.h"
#include "platform/row_order_pool.h"
#include "test_support/hang_guard.h"
#include "test_support/start_line.h"

namespace orvandex {
namespace {

using test_support::FinishesWithin;
using test_support::StartLine;

TEST(RunThreadsTest, OutsideARunTheCallerDoesTheWorkAlone) {
  EXPECT_EQ(ThreadsOfRun().workers(), 0);
  const long before = ThreadPool::StartedThreads();
  int pieces = 0;
  ForEachPiece(ThreadsOfRun(), {0, 1, 2, 3}, [&](size_t, size_t) { ++pieces; });
  EXPECT_EQ(pieces, 3);
  EXPECT_EQ(ThreadPool::StartedThreads(), before);
}

TEST(RunThreadsTest, TheRunsPoolServesItsThreadAndItsWorkers) {
  FinishesWithin([] {
    const RunThreads run;
    ThreadPool& pool = ThreadsOfRun();
    EXPECT_EQ(pool.workers(), ThreadPool::WorkersForCores());
    if (pool.workers() == 0) return;
    StartLine on_a_worker(2);
    ThreadPool* seen = nullptr;
    pool.Spread([&] { on_a_worker.ArriveAndWait(); }, 1,
                [&](size_t) {
                  on_a_worker.ArriveAndWait();  // so the job is on a worker, not on this thread
                  seen = &ThreadsOfRun();
                });
    EXPECT_EQ(seen, &pool);
  });
}

// Everything a run spreads, nested as the index run nests it, and a run's entry point called
// within the run: the threads are those of the one pool.
TEST(RunThreadsTest, ARunStartsItsThreadsOnce) {
  const long before = ThreadPool::StartedThreads();
  {
    const RunThreads run;
    for (int round = 0; round < 20; ++round) {
      RunTogether(
          ThreadsOfRun(),
          [] {
            std::vector<int> numbers(50000);
            for (size_t k = 0; k < numbers.size(); ++k) numbers[k] = (k * 7919) % 1000;
            ParallelStableSort(ThreadsOfRun(), numbers.begin(), numbers.end(), std::less<>());
          },
          [] {
            RunInRowOrder(
                ThreadsOfRun(), 1000, [](int) {}, [](int) {});
          },
          [] {
            const RunThreads inner;
            ForEachPiece(ThreadsOfRun(), PieceBounds(1000, 1, 64), [](size_t, size_t) {});
          });
    }
  }
  EXPECT_EQ(ThreadPool::StartedThreads() - before, ThreadPool::WorkersForCores());
  EXPECT_EQ(ThreadsOfRun().workers(), 0);
}

}  // namespace
}  // namespace orvandex
