#include "catalog/site_run_lock.h"

#include "catalog/folder_scan.h"
#include "catalog/output_pages.h"
#include "catalog/site_layout.h"
#include "platform/codec.h"
#include "platform/entry_in_the_way.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "store/leftover_temp_files.h"
#include "store/placing_record.h"

namespace orvandex {

namespace {

constexpr std::string_view kSiteInUse =
    ": another run of Orvandex is using this site (writing it); try again when it has ended";

// A site folder from an archive or another account may hold a link where a folder of the site
// goes, leading to a folder elsewhere.
constexpr std::string_view kNotTheSiteFolder =
    " stands where the site's folder goes; Orvandex works only in the site's own folders";

// Opens the folders of the site that the run reads and writes.
std::unique_ptr<FolderPins> PinSiteFolders(const std::u16string& root_folder, FileSystem& files) {
  try {
    return files.PinFolders(
        root_folder, {SystemRelativeName(kFilmFolderName), SystemRelativeName(kIndexFolderName)});
  } catch (const EntryInTheWay& in_the_way) {
    throw Error(Utf8(in_the_way.path()) + ": " + FileKindText(in_the_way.found()) +
                std::string(kNotTheSiteFolder));
  }
}

}  // namespace

std::u16string SiteLockPath(const std::u16string& root_folder) {
  return root_folder + std::u16string(kLockFileName);
}

std::vector<std::u16string> SiteWrittenFolders(const std::u16string& root_folder) {
  return {root_folder, root_folder + SystemRelativeName(kIndexFolderName)};
}

void RemoveRunLeftovers(const std::u16string& root_folder, FileSystem& files) noexcept {
  RemoveLeftoverTempFiles(files, SiteWrittenFolders(root_folder));
}

LockedSite LockSiteForRun(const std::u16string& root_folder, FileSystem& files,
                          const YieldFn& yield, LeftoverRemoval leftovers) {
  RequireFolder(root_folder, files);
  // Before the lock, so that a link where the root goes is refused before its lock file would
  // be made in the folder that the link leads to.
  std::unique_ptr<FolderPins> folders = PinSiteFolders(root_folder, files);
  SiteLock::Attempt attempt = files.TryLock(SiteLockPath(root_folder), SiteLock::Mode::kCreate);
  if (!attempt.lock) throw Error(Utf8(root_folder) + std::string(kSiteInUse));
  LockedSite site;
  site.lock = std::move(attempt.lock);
  site.folders = std::move(folders);
  // Before the clean-up: the staged pages of an unfinished placing have temporary names.
  site.finished_pages = FinishInterruptedPlacing(files, root_folder, SiteOutputPages(), [&] {
    YieldOrStop(yield, {YieldPoint::Stage::kInsidePage, 0, 0});
  });
  if (leftovers == LeftoverRemoval::kNow) RemoveRunLeftovers(root_folder, files);
  YieldOrStop(yield, {YieldPoint::Stage::kSiteTaken, site.finished_pages, 0});
  return site;
}

}  // namespace orvandex
