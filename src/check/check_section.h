// The check's section of a film page in the site's digest: what the check keeps of a page it has
// read (its own findings, its title, and the names and keys that the checks across pages
// compare), so that a page unchanged since is checked without being opened.
#pragma once

#include <string>
#include <string_view>

#include "check/checked_page.h"
#include "check/page_store.h"

namespace orvandex {

// `page` as the check keeps it once read, with its findings still in it, and `title`, the film
// table's title of the page.
std::string CheckSectionOf(const CheckedPage& page, const std::u16string& title);

// Back from the bytes of CheckSectionOf, into a page that has kept nothing yet; each finding is
// of the page `file`. False for a damaged section, with `page` and `title` left as they were.
bool RecallCheckSection(std::string_view section, const std::u16string& file, CheckedPage& page,
                        std::u16string& title, PageStore& store);

}  // namespace orvandex
