#include "platform/folder_order.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>

#include "platform/parallel_sort.h"

namespace orvandex {

namespace {

// The upper case of every UTF-16 code unit by the simple mapping; surrogates stay as they are.
const std::array<char16_t, 65536>& UpperCaseTable() {
  static const std::array<char16_t, 65536> table = [] {
    std::array<char16_t, 65536> upper{};
    for (UChar32 c = 0; c < 65536; ++c) {
      const UChar32 u = (c >= 0xD800 && c <= 0xDFFF) ? c : u_toupper(c);
      upper[c] = static_cast<char16_t>(u <= 0xFFFF ? u : c);
    }
    return upper;
  }();
  return table;
}

}  // namespace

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

void SortInFolderOrder(std::vector<std::u16string>& names) {
  ParallelStableSort(names.begin(), names.end(), FolderOrderLess);
}

}  // namespace orvandex
