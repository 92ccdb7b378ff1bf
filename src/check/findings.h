// Findings: the findings of a check gathered by kind, for the report's order (by kind, and inside
// a kind in the order they were added).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/site_check.h"

namespace orvandex {

class Findings {
 public:
  // Each kind has a list of its own, so findings of different kinds may be added from different
  // threads at once.
  void Add(FindingKind kind, const std::u16string& file, std::u16string detail) {
    Add({file, kind, std::move(detail)});
  }
  void Add(Finding finding) {
    by_kind_[static_cast<size_t>(finding.kind)].push_back(std::move(finding));
  }

  // Every finding, by kind; leaves this empty.
  std::vector<Finding> InOrder() {
    size_t total = 0;
    for (const auto& kind : by_kind_) total += kind.size();
    std::vector<Finding> all;
    all.reserve(total);
    for (auto& kind : by_kind_) {
      for (Finding& finding : kind) all.push_back(std::move(finding));
      kind.clear();
    }
    return all;
  }

 private:
  std::array<std::vector<Finding>, kFindingKindCount> by_kind_;
};

// A text of a page in double quotes, as the details show it.
inline std::u16string Quoted(std::u16string_view text) {
  return u"\"" + std::u16string(text) + u"\"";
}

}  // namespace orvandex
