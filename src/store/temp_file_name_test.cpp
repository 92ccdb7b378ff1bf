/*
 * Checks that the maker of temporary names and the test for their form agree, first on names made
 * during the run, then on a table of fixed names, good and bad.
 */
#include "store/temp_file_name.h"

#include <gtest/gtest.h>

#include "platform/codec.h"

namespace orvandex {
namespace {

TEST(TempFileNameTest, NewNamesDifferAndHaveTheirForm) {
  const std::u16string first = NewTempFileName(4242);
  const std::u16string second = NewTempFileName(4242);
  // The counter goes up by one with each call, so the names differ even if their random parts are
  // equal.
  EXPECT_NE(first, second);
  EXPECT_TRUE(first.starts_with(u".orvandex-4242-")) << Utf8(first);
  EXPECT_TRUE(IsTempFileName(first)) << Utf8(first);
  EXPECT_TRUE(IsTempFileName(second)) << Utf8(second);
}

TEST(TempFileNameTest, OnlyTheFormOfTheTemporaryFilesIsOne) {
  struct Case {
    const char16_t* name;
    bool temp;
  };
  // 4294967295 is the largest random part, as the maker keeps 32 bits. In "1-0-1-2" the scan stops
  // after three numbers with "-2" left over, which fails the name.
  const Case cases[] = {
      {u".orvandex-1-0-12345.tmp", true},
      {u".orvandex-987654-31-4294967295.tmp", true},
      {u".orvandex-1-0.tmp", false},         // a number missing
      {u".orvandex-1-0-1-2.tmp", false},     // a number too many
      {u".orvandex--0-1.tmp", false},        // an empty number
      {u".orvandex-1-0-x.tmp", false},       // not digits
      {u".orvandex-1-0-1.tmp.html", false},  // another ending
      {u"orvandex-1-0-1.tmp", false},        // not hidden
      {u".orvandex-1-0-1.TMP", false},       // the ending exactly
      {u".orvandex.lock", false},
      {u".orvandex-.tmp", false},
      {u".orvandex-", false},
      {u"0_1.html", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTempFileName(c.name), c.temp) << Utf8(c.name);
}

}  // namespace
}  // namespace orvandex
