#include "check/page_findings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/codec.h"

namespace orvandex {
namespace {

// The facts of a page with every line in its place, which gives no finding by itself.
PageFacts CleanPage() {
  PageFacts facts;
  facts.title_lines = 1;
  facts.film.title = u"ФИЛЬМ";
  facts.film.quality = u"D";
  facts.film.quality_lines = {{u"D", u"ФИЛЬМ"}};
  facts.film.director = u"Режиссер";
  facts.film.director_lines = {u"Режиссер"};
  facts.film.genre = u"Драма";
  facts.film.genre_lines = {u"Драма"};
  return facts;
}

// "KIND: detail" for each finding.
std::vector<std::string> FindingsOf(const std::u16string& file, const PageFacts& facts) {
  static const std::unique_ptr<Collator> collator = Collator::ForLocale("ru_RU");
  std::vector<Finding> findings;
  AddPageFindings(file, facts, *collator, findings);
  std::vector<std::string> lines;
  for (const Finding& f : findings) {
    EXPECT_EQ(f.file, file);
    lines.push_back(std::string(FindingKindName(f.kind)) + ": " + Utf8(f.detail));
  }
  return lines;
}

// Names that no Windows program opens, or that the links escape: possible on POSIX, where a
// name may hold "\" and bytes that are no UTF-8 (listed as U+DC00 + byte).
TEST(PageFindingsTest, NamesThatTheLinksEscapeOrWindowsReserves) {
  struct Case {
    std::u16string name;
    std::vector<std::string> expected;
  };
  const std::string cannot_open = ": most Windows programs cannot open or copy the page";
  const Case cases[] = {
      {u"plain.html", {}},
      {u"back\\slash.html",
       {"name-escaped: the links to the page write its name as \"back%5Cslash.html\""}},
      {u"caf\xDCE9.html",
       {"name-escaped: the links to the page write its name as \"caf%E9.html\""}},
      {u"\xDCE9\x4E2D.html",
       {"name-outside-code-page: the name has characters outside Windows-1251: the pages write "
        "it as \"%E9&#20013;.html\"",
        "name-escaped: the links to the page write its name as \"%E9\u4E2D.html\""}},
      {u"CON.html",
       {"reserved-name: the part before the first dot, \"CON\", is the name of a device on "
        "Windows" +
        cannot_open}},
      // The superscript digits are outside the code page.
      {u"lpt\u00B9.tar.gz",
       {"name-outside-code-page: the name has characters outside Windows-1251: the pages write "
        "it as \"lpt&#185;.tar.gz\"",
        "reserved-name: the part before the first dot, \"lpt\u00B9\", is the name of a device "
        "on Windows" +
            cannot_open}},
      {u"film.", {"reserved-name: the name ends in a dot, which Windows drops" + cannot_open}},
      // A browser trims a blank at the end of a link: the links escape the blanks at the ends.
      {u"film ",
       {"name-escaped: the links to the page write its name as \"film%20\"",
        "reserved-name: the name ends in a blank, which Windows drops" + cannot_open}},
      {u" film 2.html",
       {"name-escaped: the links to the page write its name as \"%20film 2.html\""}},
      {u"film 2.html", {}},
      {u"aux.#1.html",
       {"name-escaped: the links to the page write its name as \"aux.%231.html\"",
        "reserved-name: the part before the first dot, \"aux\", is the name of a device on "
        "Windows" +
            cannot_open}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindingsOf(c.name, CleanPage()), c.expected) << Utf8(c.name);
  }
}

TEST(PageFindingsTest, LinesReadPastForTheirLength) {
  struct Case {
    PageLineReader::LongLines long_lines;
    std::string detail;
  };
  const std::string read_past =
      " bytes long, more than the 1048576 a line of a film page may have: it is read past and "
      "gives no field";
  const Case cases[] = {
      {{1, 7, 2147483648}, "line 7 is 2147483648" + read_past},
      {{2, 1, 1048577}, "line 1 is 1048577" + read_past + "; 1 more line is read past too"},
      {{4, 3, 5000000}, "line 3 is 5000000" + read_past + "; 3 more lines are read past too"},
  };
  for (const Case& c : cases) {
    PageFacts facts = CleanPage();
    facts.long_lines = c.long_lines;
    EXPECT_EQ(FindingsOf(u"long.html", facts),
              std::vector<std::string>{"line-too-long: " + c.detail});
  }
}

}  // namespace
}  // namespace orvandex
