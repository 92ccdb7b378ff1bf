#include "platform/row_order_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace orvandex {
namespace {

TEST(RowOrderPoolTest, DeliversEveryRowOnceInAscendingOrderAfterItsWork) {
  const int count = 20000;  // several times the lead the workers may take
  std::vector<std::atomic<int>> worked(count + 1);
  std::vector<int> delivered;
  RunInRowOrder(
      count, [&](int i) { worked[i] += 1; },
      [&](int i) {
        EXPECT_EQ(worked[i].load(), 1);
        delivered.push_back(i);
      });
  ASSERT_EQ(static_cast<int>(delivered.size()), count);
  for (int i = 0; i < count; ++i) EXPECT_EQ(delivered[i], i + 1);
}

TEST(RowOrderPoolTest, NothingToDoForNoRows) {
  int calls = 0;
  RunInRowOrder(
      0, [&](int) { ++calls; }, [&](int) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST(RowOrderPoolTest, FailedWorkIsRethrownInPlaceOfItsDelivery) {
  std::vector<int> delivered;
  EXPECT_THROW(RunInRowOrder(
                   100,
                   [](int i) {
                     if (i == 40) throw std::runtime_error("page 40 unreadable");
                   },
                   [&](int i) { delivered.push_back(i); }),
               std::runtime_error);
  ASSERT_EQ(delivered.size(), 39u);
  EXPECT_EQ(delivered.back(), 39);
}

TEST(RowOrderPoolTest, FailedDeliveryStopsTheRun) {
  std::atomic<int> worked{0};
  EXPECT_THROW(RunInRowOrder(
                   100000, [&](int) { ++worked; },
                   [](int i) {
                     if (i == 3) throw std::runtime_error("stop");
                   }),
               std::runtime_error);
  EXPECT_LT(worked.load(), 100000);
}

}  // namespace
}  // namespace orvandex
