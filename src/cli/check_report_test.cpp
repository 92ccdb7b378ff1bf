#include "cli/check_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/codec.h"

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

// Every character beyond ASCII is a JSON escape, one beyond the BMP a surrogate pair: the bytes
// are the same in every code page of a console, and read back as the text.
TEST(CheckReportTest, JsonIsAsciiWithEscapesForEveryOtherCharacter) {
  CheckReport report;
  report.findings.push_back({u"Кино.html", FindingKind::kSameTitle, u"as «Ё» \U0001F3AC"});
  const std::string json = JsonReport(report);
  EXPECT_TRUE(std::all_of(json.begin(), json.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  })) << json;
  EXPECT_NE(json.find(R"("file": "\u041a\u0438\u043d\u043e.html")"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("detail": "as \u00ab\u0401\u00bb \ud83c\udfac")"), std::string::npos)
      << json;
  const nlohmann::json parsed = nlohmann::json::parse(json);
  EXPECT_EQ(parsed["findings"][0]["file"], "Кино.html");
  EXPECT_EQ(parsed["findings"][0]["detail"], "as «Ё» \U0001F3AC");
}

// Three film pages, one of them read, one with two findings, one with none, and a left-out
// entry: each count of the summary is its own.
TEST(CheckReportTest, SummaryCountsPagesFindingsAndPagesWithFindingsApart) {
  CheckReport report;
  report.page_count = 3;
  report.read_count = 1;
  report.pages_with_findings = 2;
  report.findings = {
      {u"a.html", FindingKind::kNoDirector, u"no director"},
      {u"b.html", FindingKind::kNoGenre, u"no genre"},
      {u"covers", FindingKind::kLeftOut, u"a sub-folder"},
      {u"a.html", FindingKind::kSameTitle, u"as b.html"},
  };
  const nlohmann::json parsed = nlohmann::json::parse(JsonReport(report));
  EXPECT_EQ(parsed["summary"], (nlohmann::json{{"pages", 3},
                                               {"read", 1},
                                               {"findings", 4},
                                               {"pages_with_findings", 2},
                                               {"read_without_lock", false},
                                               {"placing_pending", false}}));
  const std::string text = TextReport(report);
  EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1),
            "3 film pages, 1 read, 4 findings, 2 film pages with findings.\n");
}

// A file name may hold a line feed, an escape sequence or bytes that are no UTF-8 (all possible
// on POSIX): in the text report each finding stays one line, and nothing reaches the terminal
// but what the escapes show.
TEST(CheckReportTest, TextEscapesWhatCouldForgeALineOrReachTheTerminal) {
  const struct {
    std::u16string file;
    std::u16string detail;
    const char* line;
  } cases[] = {
      {u"a.html\nb.html: no-title: forged", u"a sub-folder",
       "a.html\\nb.html: no-title: forged: left-out: a sub-folder\n"},
      {u"\x1b[2Jred.html", u"title \x1b]0;x\x07 here",
       "\\x1b[2Jred.html: left-out: title \\x1b]0;x\\x07 here\n"},
      {u"tab\there\r.html", u"cr\r", "tab\\there\\r.html: left-out: cr\\r\n"},
      {std::u16string(u"bad") + StrayByteCharacter(0xE9) + u".html", u"x",
       "bad\\xe9.html: left-out: x\n"},
      {u"back\\slash.html", u"a \\ b", "back\\\\slash.html: left-out: a \\ b\n"},
      {u"del\x7f\u0085.html", u"Фильм", "del\\x7f\\x85.html: left-out: Фильм\n"},
  };
  for (const auto& c : cases) {
    CheckReport report;
    report.findings.push_back({c.file, FindingKind::kLeftOut, c.detail});
    const std::string text = TextReport(report);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), c.line);
    // The JSON stays exact.
    EXPECT_EQ(nlohmann::json::parse(JsonReport(report))["findings"][0]["file"],
              nlohmann::json(Utf8(c.file)))
        << c.line;
  }
}

// A character beyond the BMP is one character in UTF-8; half of a pair alone is no text and is
// written as U+FFFD, also beside the escape of a byte that is no text.
TEST(CheckReportTest, TextWritesAPairAsOneCharacterAndAHalfAloneAsAReplacement) {
  const struct {
    std::u16string detail;
    const char* line;
  } cases[] = {
      {u"a \U0001F3AC b", "p.html: left-out: a \xF0\x9F\x8E\xAC b\n"},
      {u"hi \xD83C lo \xDFFF x", "p.html: left-out: hi \xEF\xBF\xBD lo \xEF\xBF\xBD x\n"},
      {std::u16string(u"h\xD83C") + StrayByteCharacter(0xE9),
       "p.html: left-out: h\xEF\xBF\xBD\\xe9\n"},
  };
  for (const auto& c : cases) {
    CheckReport report;
    report.findings.push_back({u"p.html", FindingKind::kLeftOut, c.detail});
    const std::string text = TextReport(report);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), c.line);
  }
}

TEST(CheckReportTest, TextSaysWhenThePagesWereReadWithoutTheLock) {
  CheckReport report;
  report.page_count = 1;
  report.read_without_lock = true;
  EXPECT_EQ(
      TextReport(report),
      "1 film page, 0 read, 0 findings, 0 film pages with findings. Another run was using the "
      "site: the pages were read without its lock and may have changed meanwhile.\n");
}

}  // namespace
}  // namespace orvandex
