/*
 * Runs the whole index making on small sites and compares the two list pages line by line with the
 * expected text. The films are added first and Run is called once, after which both pages are read
 * back. Page builds the expected lines, so a missing, extra or misplaced link fails the
 * comparison.
 */
#include "site/ask_translate_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/test_site.h"

namespace orvandex {
namespace {

using test_support::kBackLink;
using test_support::kCloseLine;
using test_support::Link;
using test_support::QualityLine;
using test_support::TestSite;
using test_support::TitleHead;
using test_support::TitleLine;

// Two blanks follow the opening strong tag: one from the common heading form and one that the
// heading words bring along. The untranslated heading below has only the first.
const std::string kSoughtHeading =
    TitleHead("Ask") + kBackLink +
    "<font size=\"2\"><strong>  В РОЗЫСКЕ</strong></font><p><font size=\"2\"></p><p>";
const std::string kUntranslatedHeading =
    TitleHead("Translate") + kBackLink +
    "<font size=\"2\"><strong> БЕЗ ПЕРЕВОДА</strong></font><p><font size=\"2\"></p><p>";

// With no films this gives four lines: two of head, the heading and the closing line.
std::vector<std::string> Page(const std::string& heading, std::vector<std::string> films) {
  std::vector<std::string> lines = {"<html><head>", test_support::kMetaLine, heading};
  lines.insert(lines.end(), films.begin(), films.end());
  lines.push_back(kCloseLine);
  return lines;
}

TEST(AskTranslatePagesTest, FilmsAreListedByQualityCodeInReadingOrder) {
  TestSite site;
  site.AddFilm("f1.html", {TitleLine(u"солярис"), QualityLine(u"0")});
  site.AddFilm("f2.html", {TitleLine(u"StAlKeR"), QualityLine(u"1")});
  // Code "D" belongs to neither page, so this film must be absent from both.
  site.AddFilm("f3.html", {TitleLine(u"ЗЕРКАЛО"), QualityLine(u"D")});
  // The quality line comes before the title line: the link text is still empty.
  site.AddFilm("f4.html", {QualityLine(u"0"), TitleLine(u"иваново детство")});
  // Two sought quality lines give two lines; the second shows the title read in between.
  site.AddFilm("f5.html", {QualityLine(u"0"), TitleLine(u"жертвоприношение"), QualityLine(u"0")});
  // The double quotes must reach the link text as apostrophes.
  site.AddFilm("f6.html", {TitleLine(u"\"Ностальгия\""), QualityLine(u"1")});
  site.Run();

  // The film f5.html appears twice, first with an empty text and then with its title, because each
  // quality line writes its link at once and is not amended later.
  EXPECT_EQ(site.Lines("indexes/ask.html"),
            Page(kSoughtHeading, {Link("f1.html", "солярис"), Link("f4.html", ""),
                                  Link("f5.html", ""), Link("f5.html", "жертвоприношение")}));
  EXPECT_EQ(
      site.Lines("indexes/translate.html"),
      Page(kUntranslatedHeading, {Link("f2.html", "StAlKeR"), Link("f6.html", "'Ностальгия'")}));
}

// Both pages are written even when no film belongs on them.
TEST(AskTranslatePagesTest, NoListedFilmGivesFourLines) {
  TestSite site;
  site.AddFilm("f1.html", {TitleLine(u"ЗЕРКАЛО"), QualityLine(u"X")});
  site.Run();
  EXPECT_EQ(site.Lines("indexes/ask.html"), Page(kSoughtHeading, {}));
  EXPECT_EQ(site.Lines("indexes/translate.html"), Page(kUntranslatedHeading, {}));
}

}  // namespace
}  // namespace orvandex
