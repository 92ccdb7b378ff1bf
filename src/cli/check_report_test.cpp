#include "cli/check_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace orvandex {
namespace {

// What a name may hold on POSIX (quotes, a backslash, a control character) still gives valid
// JSON that reads back as the name.
TEST(CheckReportTest, JsonEscapesWhatANameHolds) {
  CheckReport report;
  report.page_count = 1;
  report.pages_with_findings = 1;
  report.findings.push_back(
      {u"say \"hi\"\\\x01.html", FindingKind::kNameEscaped, u"the links write it as \"x\""});
  const nlohmann::json parsed = nlohmann::json::parse(JsonReport(report));
  EXPECT_EQ(parsed["findings"][0]["file"], "say \"hi\"\\\x01.html");
  EXPECT_EQ(parsed["findings"][0]["detail"], "the links write it as \"x\"");
}

// A name that is no valid text (a lone surrogate) is written with a replacement character
// rather than stopping the report.
TEST(CheckReportTest, JsonReplacesWhatIsNoText) {
  CheckReport report;
  report.findings.push_back({u"a\xD800.html", FindingKind::kLeftOut, u"a sub-folder"});
  const nlohmann::json parsed = nlohmann::json::parse(JsonReport(report));
  EXPECT_EQ(parsed["findings"][0]["file"], "a\xEF\xBF\xBD.html");
}

// Three film pages, one of them with two findings, one with none, and a left-out entry: each
// count of the summary is its own.
TEST(CheckReportTest, SummaryCountsPagesFindingsAndPagesWithFindingsApart) {
  CheckReport report;
  report.page_count = 3;
  report.pages_with_findings = 2;
  report.findings = {
      {u"a.html", FindingKind::kNoDirector, u"no director"},
      {u"b.html", FindingKind::kNoGenre, u"no genre"},
      {u"covers", FindingKind::kLeftOut, u"a sub-folder"},
      {u"a.html", FindingKind::kSameTitle, u"as b.html"},
  };
  const nlohmann::json parsed = nlohmann::json::parse(JsonReport(report));
  EXPECT_EQ(parsed["summary"], (nlohmann::json{{"pages", 3},
                                               {"findings", 4},
                                               {"pages_with_findings", 2},
                                               {"read_without_lock", false},
                                               {"placing_pending", false}}));
  const std::string text = TextReport(report);
  EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1),
            "3 film pages, 4 findings, 2 film pages with findings.\n");
}

TEST(CheckReportTest, TextSaysWhenThePagesWereReadWithoutTheLock) {
  CheckReport report;
  report.page_count = 1;
  report.read_without_lock = true;
  EXPECT_EQ(TextReport(report),
            "1 film page, 0 findings, 0 film pages with findings. Another run was using the "
            "site: the pages were read without its lock and may have changed meanwhile.\n");
}

}  // namespace
}  // namespace orvandex
