// The report of `orvandex-cli check`: one finding a line ("FILE: KIND: detail") and a last line
// with the counts, or the same as one JSON document for scripts.
#pragma once

#include <string>

#include "check/site_check.h"

namespace orvandex {

// UTF-8, every line ended by "\n".
std::string TextReport(const CheckReport& report);

// {"findings": [{"file", "kind", "detail"}...], "summary": {"pages", "findings",
// "pages_with_findings", "read_without_lock", "placing_pending"}}, in ASCII (every other
// character as a JSON escape), ended by "\n".
std::string JsonReport(const CheckReport& report);

}  // namespace orvandex
