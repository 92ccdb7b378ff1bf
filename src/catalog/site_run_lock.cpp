#include "catalog/site_run_lock.h"

#include "catalog/folder_scan.h"
#include "catalog/output_pages.h"
#include "catalog/site_layout.h"
#include "platform/codec.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "store/leftover_temp_files.h"
#include "store/placing_record.h"

namespace orvandex {

namespace {

constexpr std::string_view kSiteInUse =
    ": another run of Orvandex is using this site (writing or checking it); try again when it "
    "has ended";

}  // namespace

std::u16string SiteLockPath(const std::u16string& root_folder) {
  return root_folder + std::u16string(kLockFileName);
}

std::vector<std::u16string> SiteWrittenFolders(const std::u16string& root_folder) {
  return {root_folder, root_folder + SystemRelativeName(kIndexFolderName)};
}

LockedSite LockSiteForRun(const std::u16string& root_folder, FileSystem& files) {
  RequireFolder(root_folder, files);
  SiteLock::Attempt attempt = files.TryLock(SiteLockPath(root_folder), SiteLock::Mode::kCreate);
  if (!attempt.lock) throw Error(Utf8(root_folder) + std::string(kSiteInUse));
  LockedSite site{std::move(attempt.lock)};
  // Before the clean-up: the staged pages of an unfinished placing have temporary names.
  site.finished_pages = FinishInterruptedPlacing(files, root_folder, SiteOutputPages());
  RemoveLeftoverTempFiles(files, SiteWrittenFolders(root_folder));
  return site;
}

}  // namespace orvandex
