/*
 * Compares the exact text of FindingsLines and Megabytes with expected strings. The findings cases
 * set only the summary's two lists and its clean-up count, so no plan or host is needed.
 */
#include "publish/publish_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvandex {
namespace {

// Numbered from 1, so the expected lines show which entries were kept: the first ones.
std::vector<std::string> Paths(size_t count) {
  std::vector<std::string> paths;
  for (size_t k = 1; k <= count; ++k) paths.push_back("old/" + std::to_string(k) + ".html");
  return paths;
}

// Each list of findings is cut after `most` lines, with a line saying how many more there are.
TEST(PublishReportTest, FindingsShowAtMostSoManyLinesOfEachList) {
  struct Case {
    size_t left_out;
    size_t cleaned_up;
    size_t never_published;
    size_t most;
    std::string lines;
  };
  // Two entries with `most` 2 sit just at the limit and get no "more" line. In the row of 3, 4 and
  // 3, each list is cut on its own, and the clean-up line counts towards neither.
  const Case cases[] = {
      {0, 0, 0, 2, ""},
      {0, 0, 2, 2,
       "Left on the host, never published: old/1.html\n"
       "Left on the host, never published: old/2.html\n"},
      {3, 4, 3, 2,
       "Not sent: old/1.html\n"
       "Not sent: old/2.html\n"
       "\u2026 and 1 more\n"
       "Removed 4 temporary files that a stopped publish left.\n"
       "Left on the host, never published: old/1.html\n"
       "Left on the host, never published: old/2.html\n"
       "\u2026 and 1 more\n"},
      {0, 0, 3, kEveryFinding,
       "Left on the host, never published: old/1.html\n"
       "Left on the host, never published: old/2.html\n"
       "Left on the host, never published: old/3.html\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    PublishSummary summary;
    summary.site.left_out = Paths(c.left_out);
    summary.cleaned_up = c.cleaned_up;
    summary.never_published = Paths(c.never_published);
    EXPECT_EQ(FindingsLines(summary, c.most), c.lines);
  }
}

// The values sit near rounding borders: 0.449999 goes down to 0.4 and 1.950001 up to 2.0.
TEST(PublishReportTest, MegabytesHaveOneDecimal) {
  EXPECT_EQ(Megabytes(0), "0.0");
  EXPECT_EQ(Megabytes(449'999), "0.4");
  EXPECT_EQ(Megabytes(1'950'001), "2.0");
  EXPECT_EQ(Megabytes(12'300'000), "12.3");
}

}  // namespace
}  // namespace orvandex
