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

// Keys of a large site, many of them sharing a hash with another: each keeps its number while
// the table grows, and the numbers go on in the order the keys came.
TEST(KeyNumbersTest, ManyKeysKeepTheirNumbersAsTheTableGrows) {
  KeyNumbers numbers;
  std::vector<std::string> keys;
  for (int k = 0; k < 20000; ++k) keys.push_back("key " + std::to_string(k));
  // Every third key has the hash of the key before it.
  const auto hash = [&](size_t k) { return KeyHash(keys[k % 3 == 2 ? k - 1 : k]); };
  for (size_t k = 0; k < keys.size(); ++k) ASSERT_EQ(numbers.NumberOf(hash(k), keys[k]), k);
  for (size_t k = keys.size(); k-- > 0;) ASSERT_EQ(numbers.NumberOf(hash(k), keys[k]), k);
  EXPECT_EQ(numbers.count(), keys.size());
}

}  // namespace
}  // namespace orvandex
