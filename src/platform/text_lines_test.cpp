/*
 * Runs ForEachLine over a table of short texts and compares the lines it hands out with the
 * expected ones.
 */
#include "platform/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvandex {
namespace {

std::vector<std::u16string> Lines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  ForEachLine(text, [&](std::u16string_view line) { lines.emplace_back(line); });
  return lines;
}

TEST(TextLinesTest, SplitsAtLineEnds) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> lines;
  };
  // An empty text has no lines, but a lone line end makes one empty line. Only the CR directly
  // before LF belongs to the end, so "a\r\r\nb" gives "a\r" and "b".
  const Case cases[] = {
      {u"", {}},
      {u"\r\n", {u""}},
      {u"\n", {u""}},
      {u"one\r\ntwo\r\n", {u"one", u"two"}},
      {u"one\ntwo\n", {u"one", u"two"}},
      {u"one\r\ntwo", {u"one", u"two"}},  // the last line without an end
      {u"a\rb\r\nc", {u"a\rb", u"c"}},    // a lone CR stays inside the line
      {u"a\r", {u"a\r"}},
      {u"a\r\r\nb", {u"a\r", u"b"}},
      {u"\r\n\r\nx\r\n", {u"", u"", u"x"}},
      {u"a\n\r\nb", {u"a", u"", u"b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.text), c.lines) << &c - cases;
}

}  // namespace
}  // namespace orvandex
