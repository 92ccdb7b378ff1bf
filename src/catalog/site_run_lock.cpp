#include "catalog/site_run_lock.h"

#include "catalog/folder_scan.h"
#include "catalog/site_layout.h"
#include "platform/codec.h"
#include "platform/error.h"

namespace orvandex {

namespace {

constexpr std::string_view kSiteInUse =
    ": another run of Orvandex is using this site (writing or checking it); try again when it "
    "has ended";

}  // namespace

std::u16string SiteLockPath(const std::u16string& root_folder) {
  return root_folder + std::u16string(kLockFileName);
}

std::unique_ptr<SiteLock> LockSiteForRun(const std::u16string& root_folder,
                                         std::initializer_list<std::u16string> written_folders,
                                         FileSystem& files) {
  RequireFolder(root_folder, files);
  SiteLock::Attempt attempt = SiteLock::TryLock(SiteLockPath(root_folder), SiteLock::Mode::kCreate);
  if (!attempt.lock) throw Error(Utf8(root_folder) + std::string(kSiteInUse));
  for (const std::u16string& folder : written_folders) files.RemoveLeftoverTempFiles(folder);
  return std::move(attempt.lock);
}

}  // namespace orvandex
