// The folder order's own table of upper cases is the one that ICU gives on POSIX.
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include "platform/folder_order.h"

namespace orvandex {
namespace {

TEST(FolderOrderPosixTest, UpperCaseIsIcusSimpleMapping) {
  for (UChar32 c = 0; c < 0x10000; ++c) {
    UChar32 expected = (c >= 0xD800 && c <= 0xDFFF) ? c : u_toupper(c);
    if (expected > 0xFFFF) expected = c;
    ASSERT_EQ(FolderOrderUpperCase(static_cast<char16_t>(c)), expected) << std::hex << c;
  }
}

}  // namespace
}  // namespace orvandex
