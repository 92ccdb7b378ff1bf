// AddPageFindings: the findings that one film page gives by itself, from what one reading of it
// gave: lines too long to be read, missing, empty and repeated fields, quality codes, second
// titles and the page's name.
#pragma once

#include <string>
#include <vector>

#include "check/page_facts.h"
#include "check/site_check.h"
#include "platform/collator.h"

namespace orvandex {

// Appends them to `findings` in the order of FindingKind; `file` is the page's name as the scan
// lists it.
void AddPageFindings(const std::u16string& file, const PageFacts& facts, const Collator& collator,
                     std::vector<Finding>& findings);

}  // namespace orvandex
