#include "platform/file_system.h"

#include "platform/folder_order.h"
#include "platform/parallel_sort.h"

namespace orvandex {

std::vector<std::u16string> FileSystem::ListOrdinaryFiles(const std::u16string& folder) {
  std::vector<std::u16string> names;
  for (Entry& entry : ListEntries(folder)) {
    if (entry.kind == EntryKind::kOrdinaryFile) names.push_back(std::move(entry.name));
  }
  return names;
}

void SortInFolderOrder(std::vector<FileSystem::Entry>& entries) {
  ParallelStableSort(entries.begin(), entries.end(),
                     [](const FileSystem::Entry& a, const FileSystem::Entry& b) {
                       return FolderOrderLess(a.name, b.name);
                     });
}

}  // namespace orvandex
