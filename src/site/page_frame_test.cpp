#include "site/page_frame.h"

#include <gtest/gtest.h>

#include "platform/codec.h"
#include "test_support/test_site.h"

namespace orvandex {
namespace {

using test_support::kBackLink;

TEST(PageFrameTest, FixedLines) {
  EXPECT_EQ(Utf8(PageOpenLine()), "<html><head>");
  EXPECT_EQ(Utf8(MetaLine()), test_support::kMetaLine);
  EXPECT_EQ(Utf8(PageCloseLine()), "</font></font></body></html>");
  EXPECT_EQ(Utf8(FontPageCloseLine()), "</font>" + Utf8(PageCloseLine()));
}

TEST(PageFrameTest, TitleHeadEndsInTheOpenBackLink) {
  EXPECT_EQ(Utf8(PageTitleHead(u"Director 12")),
            "<title>Dorvetta - Director 12</title></head><body><font face=\"Arial\" size=\"2\">"
            "<a href=\"../index.html\"");
  EXPECT_EQ(Utf8(ListPageHeading(u"Genere", u"ЖАНР")),
            Utf8(PageTitleHead(u"Genere")) + kBackLink +
                "<font size=\"2\"><strong> ЖАНР</strong></font><p><font size=\"2\"></p><p>");
}

TEST(PageFrameTest, FilmLinkGoesUpToTheFilmFolder) {
  EXPECT_EQ(Utf8(FilmLink(u"solyaris_1972.html", u"СОЛЯРИС")),
            "<A href=\"../files/solyaris_1972.html\">СОЛЯРИС</A><br>");
  EXPECT_EQ(Utf8(FilmLink(u"x.html", u"")), "<A href=\"../files/x.html\"></A><br>");
}

TEST(PageFrameTest, FilmLinkEscapesWhatWouldMisleadTheBrowser) {
  struct Case {
    const char16_t* file_name;
    const char* href;
  };
  const Case cases[] = {
      {u"say \"hi\".html", "say %22hi%22.html"},
      {u"part#2.html", "part%232.html"},
      {u"what?.html", "what%3F.html"},
      {u"100%.html", "100%25.html"},
      {u"tab\there.html", "tab%09here.html"},
      {u"line\nfeed.html", "line%0Afeed.html"},
      {u"del\x7F.html", "del%7F.html"},
      {u"\x1F.html", "%1F.html"},
      {u"tom&jerry.html", "tom&amp;jerry.html"},
      {u"a&amp;b.html", "a&amp;amp;b.html"},
      // Browsers take a backslash for "/".
      {u"back\\slash.html", "back%5Cslash.html"},
      // Bytes that are no UTF-8, as a POSIX listing gives them (U+DC00 + byte), as those bytes.
      {u"caf\xDCE9.html", "caf%E9.html"},
      {u"\xDC80\xDCFF.html", "%80%FF.html"},
      // Everything else stands as it is: another lone surrogate (written here as U+FFFD), a
      // character beyond the BMP.
      {u"\xDC7F\xD800.html", "\uFFFD\uFFFD.html"},
      {u"\U0001F3AC.html", "\U0001F3AC.html"},
      {u"Солярис (1972) [DVD] + 'extra' ~ ;=,@$!.html",
       "Солярис (1972) [DVD] + 'extra' ~ ;=,@$!.html"},
      {u"€\u0098.html", "€\u0098.html"},
      // A browser trims the blanks at the end of a link: those at either end of a name are
      // escaped, those inside it stay.
      {u"film ", "film%20"},
      {u" film2.html", "%20film2.html"},
      {u"  my  film.html  ", "%20%20my  film.html%20%20"},
      {u"my film.html", "my film.html"},
      {u" ", "%20"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8(FilmLink(c.file_name, u"T")),
              std::string("<A href=\"../files/") + c.href + "\">T</A><br>")
        << Utf8(c.file_name);
  }
}

}  // namespace
}  // namespace orvandex
