// The pages that the two commands write into a site, as its layout names them: what the
// recovery of an interrupted placing may touch, whoever wrote the record it finds.
#pragma once

#include <string_view>

#include "store/placing_record.h"

namespace orvandex {

// True iff `target` (relative to the root folder, in the platform's form) is a page that a run
// writes: the home page or the search file in the root folder, or in the index folder a
// summary, the sought or untranslated list, a letter page, or a director or genre page of a
// number that the name lists can reach.
bool IsOutputPage(std::u16string_view target);

// IsOutputPage with the most pages that one run writes.
const OutputPages& SiteOutputPages();

}  // namespace orvandex
