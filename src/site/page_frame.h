// The page frame that every page of the site's navigation shares: the first two lines, the start
// of the third line on the pages under "indexes", the closing line and the line that links one
// film page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/staged_output.h"

namespace orvandex {

// "<html><head>": the first line of every page.
std::u16string_view PageOpenLine();
// The four meta elements (code page, expiry date, description, keywords): the second line.
std::u16string_view MetaLine();
// "</font></font></body></html>": the closing text of every page.
std::u16string_view PageCloseLine();
// The last line of "directors.html" and of every director and genre page: "</font>" and then
// PageCloseLine().
std::u16string FontPageCloseLine();

// The start of the third line of every page under "indexes": the page title "Dorvetta - " x, the
// font of the page and the opening of the link back to the home page.
std::u16string PageTitleHead(std::u16string_view x);
// What follows PageTitleHead() on every page under "indexes": the end of the back link.
inline constexpr std::u16string_view kBackLinkEnd = u"><< НАЗАД</a><p>";

// The third line of the genre summary and of the sought and untranslated films pages:
// PageTitleHead(x), the end of the back link and the heading in bold.
std::u16string ListPageHeading(std::u16string_view x, std::u16string_view heading);

// The line that names one film: a link to its page in the film folder, one folder up, with the
// title as link text. In the link, the characters of the file name that would end it, start its
// fragment or query, be read as an escape, a folder separator or a character reference (a
// double quote, "#", "?", "%", "\", a control character, "&"), the blanks at the start and the
// end of the name (which a browser trims from a link), and the bytes of the name that are no
// UTF-8, are escaped, so the link always leads to the page.
std::u16string FilmLink(std::u16string_view file_name, std::u16string_view title);

// The file name as the link of FilmLink writes it, after "../files/".
std::u16string FilmLinkTarget(std::u16string_view file_name);

// Writes PageOpenLine() and MetaLine().
void WritePageHead(OutputFile& page);

}  // namespace orvandex
