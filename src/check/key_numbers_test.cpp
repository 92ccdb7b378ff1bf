#include "check/key_numbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvandex {
namespace {

TEST(KeyNumbersTest, NumbersKeysInTheOrderTheyFirstCome) {
  KeyNumbers numbers;
  std::vector<uint32_t> got;
  for (const char* key : {"b", "a", "b", "c", "a"})
    got.push_back(numbers.NumberOf(KeyHash(key), key));
  EXPECT_EQ(got, (std::vector<uint32_t>{0, 1, 0, 2, 1}));
  EXPECT_EQ(numbers.count(), 3u);
}

// Different keys with one hash still get numbers of their own, and each finds its number again.
TEST(KeyNumbersTest, KeysOfOneHashAreToldApart) {
  KeyNumbers numbers;
  const std::string keys[] = {"first", "second", "third"};
  std::vector<uint32_t> got;
  for (int round = 0; round < 2; ++round) {
    for (const std::string& key : keys) got.push_back(numbers.NumberOf(7, key));
  }
  EXPECT_EQ(got, (std::vector<uint32_t>{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(numbers.count(), 3u);
}

}  // namespace
}  // namespace orvandex
