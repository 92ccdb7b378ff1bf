// AddPageFindings: the findings that one film page gives by itself, from what one reading of it
// gave: missing, empty and repeated fields, quality codes, second titles and the page's name.
#pragma once

#include <string>

#include "check/findings.h"
#include "check/page_facts.h"
#include "platform/collator.h"

namespace orvandex {

// `file` is the page's name as the scan lists it.
void AddPageFindings(const std::u16string& file, const PageFacts& facts, const Collator& collator,
                     Findings& findings);

}  // namespace orvandex
