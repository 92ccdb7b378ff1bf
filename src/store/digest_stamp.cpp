#include "store/digest_stamp.h"

#include <memory>

#include "platform/error.h"
#include "store/site_digest.h"
#include "store/temp_file.h"

namespace orvandex {

std::optional<int64_t> TakeDigestStamp(const std::u16string& root_folder,
                                       FileSystem& files) noexcept {
  std::u16string temp_path;
  std::optional<int64_t> taken;
  try {
    const std::u16string digest_path = root_folder + std::u16string(kSiteDigestName);
    std::unique_ptr<WritableFile> file = CreateTempBeside(files, digest_path, &temp_path);
    file->Close();
    taken = files.StampOf(temp_path).modified_ns;
  } catch (...) {
    taken.reset();  // no clock to read: no digest this run
  }
  if (!temp_path.empty()) {
    try {
      files.Remove(temp_path);
    } catch (...) {
      // A temporary file left behind is removed with the other leftovers by a later run.
    }
  }
  return taken;
}

}  // namespace orvandex
