/*
 * Puts a folder's entries in folder order, within the caller's own vector.
 */
#include "platform/file_system.h"

#include "platform/folder_order.h"
#include "platform/parallel_sort.h"

namespace orvandex {

void SortInFolderOrder(std::vector<FileSystem::Entry>& entries) {
  ParallelStableSort(entries.begin(), entries.end(),
                     [](const FileSystem::Entry& a, const FileSystem::Entry& b) {
                       // Only names are compared, never kinds, so folders and hidden entries stand
                       // among the ordinary files.
                       return FolderOrderLess(a.name, b.name);
                     });
}

}  // namespace orvandex
