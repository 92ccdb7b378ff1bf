#include "platform/folder_order.h"

#include <algorithm>
#include <array>

#include "platform/parallel_sort.h"
#include "platform/run_threads.h"

namespace orvandex {

namespace {

// Code units first, first + step, ..., last map to their upper case at `distance`.
struct UpperCaseRun {
  char16_t first;
  char16_t last;
  int step;
  int distance;
};

constexpr UpperCaseRun kUpperCaseRuns[] = {
#include "platform/upper_case_runs.inc"
};

// The upper case of every UTF-16 code unit by the simple mapping; a unit without one (a
// surrogate among them) stays as it is.
const std::array<char16_t, 65536>& UpperCaseTable() {
  static const std::array<char16_t, 65536> table = [] {
    std::array<char16_t, 65536> upper{};
    for (size_t c = 0; c < upper.size(); ++c) upper[c] = static_cast<char16_t>(c);
    for (const UpperCaseRun& run : kUpperCaseRuns) {
      for (int c = run.first; c <= run.last; c += run.step) {
        upper[c] = static_cast<char16_t>(c + run.distance);
      }
    }
    return upper;
  }();
  return table;
}

}  // namespace

char16_t FolderOrderUpperCase(char16_t unit) { return UpperCaseTable()[unit]; }

bool FolderOrderLess(const std::u16string& a, const std::u16string& b) {
  const auto& upper = UpperCaseTable();
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t ua = upper[a[i]];
    const char16_t ub = upper[b[i]];
    if (ua != ub) return ua < ub;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

void SortInFolderOrder(std::vector<FileSystem::Entry>& entries) {
  ParallelStableSort(ThreadsOfRun(), entries.begin(), entries.end(),
                     [](const FileSystem::Entry& a, const FileSystem::Entry& b) {
                       return FolderOrderLess(a.name, b.name);
                     });
}

void SortInFolderOrder(std::vector<FileSystem::StampedEntry>& entries) {
  ParallelStableSort(ThreadsOfRun(), entries.begin(), entries.end(),
                     [](const FileSystem::StampedEntry& a, const FileSystem::StampedEntry& b) {
                       return FolderOrderLess(a.entry.name, b.entry.name);
                     });
}

}  // namespace orvandex
