/*
 * Builds the HTML lines of a film page as UTF-16 text, which PageBytes then joins into the bytes
 * of a page in code page 1251. The given texts go in as they stand, without escaping, so markup
 * characters in them stay markup.
 */
#include "test_support/film_page.h"

#include "platform/codec.h"

namespace orvandex::test_support {

std::u16string TitleLine(std::u16string_view title) {
  return u"<p><font size=\"4\" color=\"#0000FF\">" + std::u16string(title) + u"</font></p>";
}

std::u16string SecondTitleLine(std::u16string_view second_title) {
  return u"<p><font size=\"3\" color=\"#008000\">" + std::u16string(second_title) +
         u"</font></strong></p>";
}

std::u16string QualityLine(std::u16string_view code) {
  return u"<p>Тех.кач.: <font color=\"#800000\">" + std::u16string(code) + u"</font>";
}

std::u16string DirectorLine(std::u16string_view director) {
  return u"<p><strong>Режиссер:</strong> " + std::u16string(director) + u"</p>";
}

// Nothing is put between genre and rest, so rest must bring its own separator.
std::u16string GenreLine(std::u16string_view genre, std::u16string_view rest) {
  return u"<p><font size=\"1\">" + std::u16string(genre) + std::u16string(rest) + u"</font></p>";
}

// Each line, the last too, ends in CR LF; an empty list gives an empty page.
std::string PageBytes(std::initializer_list<std::u16string_view> lines) {
  std::string bytes;
  for (auto line : lines) {
    EncodeCp1251(line, bytes);
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace orvandex::test_support
