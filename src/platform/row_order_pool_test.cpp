#include "platform/row_order_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/thread_pool.h"
#include "test_support/hang_guard.h"
#include "test_support/start_line.h"

namespace orvandex {
namespace {

using test_support::FinishesWithin;
using test_support::StartLine;

// Pools without workers (the caller works every row), with few and with many.
class RowOrderPoolTest : public ::testing::TestWithParam<int> {
 protected:
  RowOrderPoolTest() : pool_(GetParam()) {}
  ThreadPool pool_;
};

INSTANTIATE_TEST_SUITE_P(Workers, RowOrderPoolTest, ::testing::Values(0, 1, 3, 15),
                         [](const auto& info) { return std::to_string(info.param) + "Workers"; });

TEST_P(RowOrderPoolTest, DeliversEveryRowOnceInAscendingOrderAfterItsWork) {
  const int count = 20000;  // several times the lead the workers may take
  std::vector<std::atomic<int>> worked(count + 1);
  std::vector<int> delivered;
  RunInRowOrder(
      pool_, count, [&](int i) { worked[i] += 1; },
      [&](int i) {
        EXPECT_EQ(worked[i].load(), 1);
        delivered.push_back(i);
      });
  ASSERT_EQ(static_cast<int>(delivered.size()), count);
  for (int i = 0; i < count; ++i) EXPECT_EQ(delivered[i], i + 1);
}

TEST_P(RowOrderPoolTest, NothingToDoForNoRows) {
  int calls = 0;
  RunInRowOrder(
      pool_, 0, [&](int) { ++calls; }, [&](int) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST_P(RowOrderPoolTest, FailedWorkIsRethrownInPlaceOfItsDelivery) {
  std::vector<int> delivered;
  EXPECT_THROW(RunInRowOrder(
                   pool_, 100,
                   [](int i) {
                     if (i == 40) throw std::runtime_error("page 40 unreadable");
                   },
                   [&](int i) { delivered.push_back(i); }),
               std::runtime_error);
  ASSERT_EQ(delivered.size(), 39u);
  EXPECT_EQ(delivered.back(), 39);
}

TEST_P(RowOrderPoolTest, FailedDeliveryStopsTheRun) {
  std::atomic<int> worked{0};
  EXPECT_THROW(RunInRowOrder(
                   pool_, 100000, [&](int) { ++worked; },
                   [](int i) {
                     if (i == 3) throw std::runtime_error("stop");
                   }),
               std::runtime_error);
  EXPECT_LT(worked.load(), 100000);
}

// The two sides of a run each deliver rows while every worker of the pool is held by the other
// side or by a job that waits for both sides to start: the rows are all worked by the two
// delivering threads themselves. A row-order pool that waits idle for its workers never ends.
TEST(RowOrderPoolNestingTest, FinishesWhenEveryWorkerIsBusy) {
  FinishesWithin([] {
    constexpr int kWorkers = 2;
    constexpr int kRows = 10000;
    ThreadPool pool(kWorkers);
    StartLine all_busy(kWorkers + 1);
    std::vector<std::vector<int>> delivered(kWorkers + 1);
    const auto side = [&](size_t k) {
      all_busy.ArriveAndWait();
      RunInRowOrder(
          pool, kRows, [](int) {}, [&delivered, k](int i) { delivered[k].push_back(i); });
    };
    pool.Spread([&] { side(kWorkers); }, kWorkers, side);
    for (const std::vector<int>& rows : delivered) {
      ASSERT_EQ(static_cast<int>(rows.size()), kRows);
      for (int i = 0; i < kRows; ++i) ASSERT_EQ(rows[i], i + 1);
    }
  });
}

}  // namespace
}  // namespace orvandex
