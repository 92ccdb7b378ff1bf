/*
 * Joins fixed markup around the page name, the link text and the decimal count, so "Drama" with 3
 * shows as Drama (3), with only the word linked.
 */
#include "site/counted_link.h"

#include "site/page_text.h"

namespace orvandex {

namespace {

constexpr std::u16string_view kLinkStart = u"<A href=\"";
constexpr std::u16string_view kLinkMiddle = u"\">";
constexpr std::u16string_view kCountStart = u"</A> (";
constexpr std::u16string_view kCountEnd = u")<br>";

}  // namespace

std::u16string CountedLinkLine(std::u16string_view page, std::u16string_view text, int count) {
  return Joined({kLinkStart, page, kLinkMiddle, text, kCountStart, DecimalText(count), kCountEnd});
}

}  // namespace orvandex
