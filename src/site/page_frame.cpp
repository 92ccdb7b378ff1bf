#include "site/page_frame.h"

#include <algorithm>

#include "platform/codec.h"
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

// The byte to write as "%XX" for a character of a file name that a link cannot carry as it is:
// one that would end the link (a double quote), begin its fragment or query ("#", "?"), be read
// as an escape ("%"), be read as a folder separator ("\", which browsers take as "/") or break
// the line (a control character); and a byte of the name that is no UTF-8, which a reference
// (as the code page writes a character outside it) would turn into a character of its own.
std::optional<unsigned char> PercentEscapedByte(char16_t c) {
  if (const std::optional<unsigned char> stray = StrayByteOf(c)) return stray;
  if (c == u'"' || c == u'#' || c == u'%' || c == u'?' || c == u'\\' || c < 0x20 || c == 0x7F) {
    return static_cast<unsigned char>(c);
  }
  return std::nullopt;
}

constexpr std::u16string_view kAmpersand = u"&amp;";
constexpr char16_t kBlank = u' ';

constexpr std::optional<unsigned char> kBlankByte = static_cast<unsigned char>(kBlank);

// A browser trims the blanks at the end of a link, which would then lead to another name: the
// blanks at the end of a name, and alike those at its start, are written as "%20"; blanks inside
// a name stay as they are. The inner part [first, last) is the name without its blanks at
// either end.
struct InnerPart {
  size_t first;
  size_t last;
};

InnerPart InnerPartOf(std::u16string_view file_name) {
  const size_t first = file_name.find_first_not_of(kBlank);
  if (first == std::u16string_view::npos) return {file_name.size(), file_name.size()};
  return {first, file_name.find_last_not_of(kBlank) + 1};
}

}  // namespace

// The characters and bytes above, and the blanks at the ends of the name, as "%" and the byte
// in two upper-case hex digits, "&" as "&amp;" so that it never starts a character reference;
// every other character as it is.
std::u16string FilmLinkTarget(std::u16string_view file_name) {
  std::u16string target;
  target.reserve(file_name.size());
  const InnerPart inner = InnerPartOf(file_name);
  for (size_t k = 0; k < file_name.size(); ++k) {
    const char16_t c = file_name[k];
    const bool end_blank = k < inner.first || k >= inner.last;
    if (const std::optional<unsigned char> byte = end_blank ? kBlankByte : PercentEscapedByte(c)) {
      constexpr char16_t kHex[] = u"0123456789ABCDEF";
      target += u'%';
      target += kHex[*byte >> 4];
      target += kHex[*byte & 0xF];
    } else if (c == u'&') {
      target += kAmpersand;
    } else {
      target += c;
    }
  }
  return target;
}

std::u16string_view PageOpenLine() { return kPageOpenLine; }
std::u16string_view MetaLine() { return kMetaLine; }
std::u16string_view PageCloseLine() { return kPageCloseLine; }
std::u16string FontPageCloseLine() { return Joined({kExtraFontClose, kPageCloseLine}); }

std::u16string PageTitleHead(std::u16string_view x) { return Joined({kTitleStart, x, kTitleEnd}); }

std::u16string ListPageHeading(std::u16string_view x, std::u16string_view heading) {
  return Joined(
      {kTitleStart, x, kTitleEnd, kBackLinkEnd, kListHeadingStart, heading, kListHeadingEnd});
}

std::u16string FilmLink(std::u16string_view file_name, std::u16string_view title) {
  const bool plain = !file_name.starts_with(kBlank) && !file_name.ends_with(kBlank) &&
                     std::none_of(file_name.begin(), file_name.end(), [](char16_t c) {
                       return PercentEscapedByte(c).has_value() || c == u'&';
                     });
  if (plain) return Joined({kFilmLinkStart, file_name, kFilmLinkMiddle, title, kFilmLinkEnd});
  return Joined({kFilmLinkStart, FilmLinkTarget(file_name), kFilmLinkMiddle, title, kFilmLinkEnd});
}

void WritePageHead(OutputFile& page) {
  page.WriteLine(PageOpenLine());
  page.WriteLine(MetaLine());
}

}  // namespace orvandex
