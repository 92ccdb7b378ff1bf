#include "site/page_frame.h"

#include "site/page_text.h"

namespace orvandex {

namespace {

constexpr std::u16string_view kPageOpenLine = u"<html><head>";
constexpr std::u16string_view kMetaLine =
    uR"~(<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">)~"
    uR"~(<meta http-equiv="Expires" content="Mon, 06 Mar 2006 00:0:59 GMT">)~"
    uR"~(<meta name="description" content="Частная коллекция кино КСД">)~"
    uR"~(<meta name="keywords" content="Частная коллекция кино КСД">)~";
constexpr std::u16string_view kPageCloseLine = u"</font></font></body></html>";
constexpr std::u16string_view kExtraFontClose = u"</font>";

constexpr std::u16string_view kTitleStart = u"<title>Dorvetta - ";
constexpr std::u16string_view kTitleEnd =
    uR"~(</title></head><body><font face="Arial" size="2"><a href="../index.html")~";

constexpr std::u16string_view kListHeadingStart = u"<font size=\"2\"><strong> ";
constexpr std::u16string_view kListHeadingEnd = u"</strong></font><p><font size=\"2\"></p><p>";

constexpr std::u16string_view kFilmLinkStart = u"<A href=\"../files/";
constexpr std::u16string_view kFilmLinkMiddle = u"\">";
constexpr std::u16string_view kFilmLinkEnd = u"</A><br>";

}  // namespace

std::u16string_view PageOpenLine() { return kPageOpenLine; }
std::u16string_view MetaLine() { return kMetaLine; }
std::u16string_view PageCloseLine() { return kPageCloseLine; }
std::u16string FontPageCloseLine() { return LineOf({kExtraFontClose, kPageCloseLine}); }

std::u16string PageTitleHead(std::u16string_view x) { return LineOf({kTitleStart, x, kTitleEnd}); }

std::u16string ListPageHeading(std::u16string_view x, std::u16string_view heading) {
  return LineOf(
      {kTitleStart, x, kTitleEnd, kBackLinkEnd, kListHeadingStart, heading, kListHeadingEnd});
}

std::u16string FilmLink(std::u16string_view file_name, std::u16string_view title) {
  return LineOf({kFilmLinkStart, file_name, kFilmLinkMiddle, title, kFilmLinkEnd});
}

void WritePageHead(OutputFile& page) {
  page.WriteLine(PageOpenLine());
  page.WriteLine(MetaLine());
}

}  // namespace orvandex
