// The entries of a listed file tree as the tests compare them: (path, kind, size), sorted by
// path, since the listing comes in no particular order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/file_tree.h"

namespace orvandex::test_support {

inline std::vector<std::tuple<std::string, TreeEntry::Kind, uint64_t>> Listed(
    const std::vector<TreeEntry>& tree) {
  std::vector<std::tuple<std::string, TreeEntry::Kind, uint64_t>> listed;
  for (const TreeEntry& entry : tree) listed.emplace_back(entry.path, entry.kind, entry.size);
  std::sort(listed.begin(), listed.end());
  return listed;
}

}  // namespace orvandex::test_support
