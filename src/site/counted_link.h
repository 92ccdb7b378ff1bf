// The line of a summary that links one page and gives how many entries it holds:
// `<A href="` page `">` text `</A> (` count `)<br>`. The director and genre summaries write one
// for each director and genre page, and the home page one for each of its four summary pages.
#pragma once

#include <string>
#include <string_view>

namespace orvandex {

// REQUIRES: count >= 0.
std::u16string CountedLinkLine(std::u16string_view page, std::u16string_view text, int count);

}  // namespace orvandex
