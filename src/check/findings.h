// Findings: the findings of a check gathered by kind, for the report's order (by kind, and inside
// a kind in the order they were added), and the film pages that have one.
#pragma once

#include <array>
#include <atomic>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/site_check.h"

namespace orvandex {

class Findings {
 public:
  // For a site of `page_count` film pages, rows 1 to page_count.
  explicit Findings(int page_count) : page_has_findings_(static_cast<size_t>(page_count) + 1) {}

  // Each kind has a list of its own, so findings of different kinds may be added from different
  // threads at once.
  void Add(FindingKind kind, const std::u16string& file, std::u16string detail) {
    Add({file, kind, std::move(detail)});
  }
  void Add(Finding finding) {
    by_kind_[static_cast<size_t>(finding.kind)].push_back(std::move(finding));
  }

  // REQUIRES: every finding of `made` is of `kind`. Adds them after those of `kind` so far.
  void AddAll(FindingKind kind, std::vector<Finding> made) {
    std::vector<Finding>& list = by_kind_[static_cast<size_t>(kind)];
    if (list.empty()) {
      list = std::move(made);
      return;
    }
    list.insert(list.end(), std::make_move_iterator(made.begin()),
                std::make_move_iterator(made.end()));
  }

  // Notes that the film page of row `row` has a finding: each finding of a page goes with a
  // call, from any thread.
  void MarkPage(int row) { page_has_findings_[row].store(true, std::memory_order_relaxed); }

  // The film pages marked so far.
  int PagesWithFindings() const {
    int pages = 0;
    for (const std::atomic<bool>& marked : page_has_findings_) {
      pages += marked.load(std::memory_order_relaxed) ? 1 : 0;
    }
    return pages;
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
  // By row; a page's name is its row's, so counting rows counts the pages by their names.
  std::vector<std::atomic<bool>> page_has_findings_;
};

// A text of a page in double quotes, as the details show it.
inline std::u16string Quoted(std::u16string_view text) {
  std::u16string quoted;
  quoted.reserve(text.size() + 2);
  quoted += u'"';
  quoted += text;
  quoted += u'"';
  return quoted;
}

}  // namespace orvandex
