#include "store/temp_file.h"

#include "platform/codec.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "store/temp_file_name.h"

namespace orvandex {

namespace {

// A name is taken again only when another process of the same number left a file of it behind.
constexpr int kMostNameAttempts = 100;

}  // namespace

std::unique_ptr<WritableFile> CreateTempBeside(FileSystem& files, const std::u16string& target,
                                               std::u16string* temp_path) {
  const std::u16string folder(FolderPartOf(target));
  for (int attempt = 0; attempt < kMostNameAttempts; ++attempt) {
    std::u16string temp = folder + NewTempFileName(CurrentProcessId());
    std::unique_ptr<WritableFile> file = files.CreateNew(temp, target);
    if (file) {
      *temp_path = std::move(temp);
      return file;
    }
  }
  throw Error(Utf8(target) + ": no free name for a temporary file beside it");
}

}  // namespace orvandex
