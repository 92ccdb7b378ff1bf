#include "site/page_frame.h"

#include <gtest/gtest.h>

#include "platform/codec.h"
#include "site/test_site.h"

namespace orvandex {
namespace {

using testing::kBackLink;

TEST(PageFrameTest, FixedLines) {
  EXPECT_EQ(Utf8(PageOpenLine()), "<html><head>");
  EXPECT_EQ(Utf8(MetaLine()), testing::kMetaLine);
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

}  // namespace
}  // namespace orvandex
