// OrdinaryFilesIn: the names of the ordinary files of a folder's listing, for tests of the
// listing that look at the film pages only.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace orvandex::test_support {

// The names of the entries of files.ListEntries(folder) that are ordinary files, in its order.
inline std::vector<std::u16string> OrdinaryFilesIn(FileSystem& files,
                                                   const std::u16string& folder) {
  std::vector<std::u16string> names;
  for (FileSystem::Entry& entry : files.ListEntries(folder)) {
    if (entry.kind == FileSystem::EntryKind::kOrdinaryFile) names.push_back(std::move(entry.name));
  }
  return names;
}

}  // namespace orvandex::test_support
