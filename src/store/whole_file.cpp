/*
 * Runs the caller's writing and the placing under one catch, so that a failure in either removes
 * the temporary file and is then thrown on to the caller.
 */
#include "store/whole_file.h"

#include "platform/paths.h"
#include "store/temp_file.h"
#include "store/temp_file_name.h"

namespace orvandex {

void WriteWholeFile(
    FileSystem& files, const std::u16string& path,
    const std::function<void(WritableFile& file, const std::u16string& temp_path)>& write) {
  std::u16string temp;
  std::unique_ptr<WritableFile> file = CreateTempBeside(files, path, &temp);
  try {
    write(*file, temp);
    file->Sync();
    file->Close();
    std::u16string old_file;
    if (files.PutInPlace(temp, path, BackupPathOf(temp), &old_file) ==
        FileSystem::Placed::kKeptAside) {
      files.TryRemove(old_file);
    }
  } catch (...) {
    file.reset();
    files.TryRemove(temp);
    throw;
  }
  // Outside the try, since the temporary name is no longer in use: a failure here leaves the new
  // file in place.
  files.SyncFolder(std::u16string(FolderPartOf(path)));
}

}  // namespace orvandex
