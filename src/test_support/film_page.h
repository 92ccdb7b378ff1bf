// Film page fixtures: the lines that the film page rules read, in their exact forms, and a page
// made of them as the site stores it (Windows-1251, CR LF after every line).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace orvandex::test_support {

// `<p><font size="4" color="#0000FF">` title `</font></p>`
std::u16string TitleLine(std::u16string_view title);
// `<p><font size="3" color="#008000">` second title `</font></strong></p>`
std::u16string SecondTitleLine(std::u16string_view second_title);
// `<p>Тех.кач.: <font color="#800000">` code `</font>`
std::u16string QualityLine(std::u16string_view code);
// `<p><strong>Режиссер:</strong> ` director `</p>`
std::u16string DirectorLine(std::u16string_view director);
// `<p><font size="1">` genre rest `</font></p>`; the rest of a real one names further genres, the
// countries, the year and the length.
std::u16string GenreLine(std::u16string_view genre, std::u16string_view rest = u", США, 1999");

// The lines encoded in Windows-1251, each followed by CR LF.
std::string PageBytes(std::initializer_list<std::u16string_view> lines);

}  // namespace orvandex::test_support
