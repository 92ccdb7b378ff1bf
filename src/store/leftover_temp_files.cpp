#include "store/leftover_temp_files.h"

#include "store/temp_file_name.h"

namespace orvandex {

namespace {

// The temporary files among the ordinary files of `folder` whose names the pattern matches.
std::vector<std::u16string> LeftoversIn(FileSystem& files, const std::u16string& folder) {
  std::vector<std::u16string> leftovers;
  for (std::u16string& name : files.ListFilesNamed(folder, kTempFileNameStart, kTempFileNameEnd)) {
    if (IsTempFileName(name)) leftovers.push_back(std::move(name));
  }
  return leftovers;
}

}  // namespace

void RemoveLeftoverTempFiles(FileSystem& files,
                             const std::vector<std::u16string>& folders) noexcept {
  for (const std::u16string& folder : folders) {
    try {
      for (const std::u16string& name : LeftoversIn(files, folder)) files.TryRemove(folder + name);
    } catch (...) {
      // Only tidying: a folder that cannot be listed keeps its leftovers for a later run.
    }
  }
}

size_t CountLeftoverTempFiles(FileSystem& files, const std::vector<std::u16string>& folders) {
  size_t count = 0;
  for (const std::u16string& folder : folders) count += LeftoversIn(files, folder).size();
  return count;
}

}  // namespace orvandex
