#include "catalog/section_coding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace orvandex {
namespace {

struct Value {
  uint64_t number;
  std::u16string text;
  std::string bytes;
};

// Numbers of one byte and of many, texts of the pages' code page and texts beyond it (a name of
// another script), keys with zero bytes.
const Value kValues[] = {
    {0, u"", ""},
    {127, u"Солярис", std::string("\0\x01\xff", 3)},
    {128, u"中文", "k"},
    {UINT64_MAX, u"Сталкер 中", std::string(300, 'x')},
};

TEST(SectionCodingTest, ReadsBackWhatWasWritten) {
  for (const Value& v : kValues) {
    SectionWriter out;
    out.PutNumber(v.number);
    out.PutText(v.text);
    out.PutBytes(v.bytes);
    const std::string section = std::move(out).Finish();
    SectionReader in(section);
    Value got{1, u"old", "old"};
    ASSERT_TRUE(in.GetNumber(got.number) && in.GetText(got.text) && in.GetBytes(got.bytes));
    EXPECT_EQ(got.number, v.number);
    EXPECT_EQ(got.text, v.text);
    EXPECT_EQ(got.bytes, v.bytes);
    EXPECT_TRUE(in.AtEnd());
  }
}

// A section cut short anywhere, or one whose length claims more than is left, is damaged.
TEST(SectionCodingTest, ShortSectionIsDamaged) {
  SectionWriter out;
  out.PutNumber(300);
  out.PutText(u"Зеркало");
  out.PutBytes("key");
  const std::string section = std::move(out).Finish();
  for (size_t cut = 0; cut < section.size(); ++cut) {
    SectionReader in(std::string_view(section).substr(0, cut));
    uint64_t number = 0;
    std::u16string text;
    std::string bytes;
    EXPECT_FALSE(in.GetNumber(number) && in.GetText(text) && in.GetBytes(bytes)) << cut;
    EXPECT_FALSE(in.AtEnd());
  }
  SectionWriter huge;
  huge.PutNumber(uint64_t{1} << 40);
  const std::string claim = std::move(huge).Finish() + "abc";
  std::string bytes;
  EXPECT_FALSE(SectionReader(claim).GetBytes(bytes));
  std::u16string text;
  EXPECT_FALSE(SectionReader(claim).GetText(text));
}

}  // namespace
}  // namespace orvandex
