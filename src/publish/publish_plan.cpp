#include "publish/publish_plan.h"

#include "catalog/site_layout.h"
#include "platform/codec.h"

namespace orvandex {

namespace {

// The waves in their order: the index pages lead to film pages, the home page and the search
// file to both, so each wave lands only once the pages that its links lead to are there.
enum Wave : size_t {
  kFilesAndOthers,  // film pages and the author's own files: pictures, style sheets, folders
  kIndexFolder,     // everything under "indexes/"
  kHomeAndSearch,   // the root's "index.html" and "search.txt"
  kWaveCount,
};

size_t WaveOf(const std::string& path) {
  static const std::string index_folder = Utf8(kIndexPageFolderName);
  static const std::string home_page = Utf8(kHomePageName);
  static const std::string search_file = Utf8(kSearchFileName);
  if (path.starts_with(index_folder)) return kIndexFolder;
  if (path == home_page || path == search_file) return kHomeAndSearch;
  return kFilesAndOthers;
}

bool Unchanged(const LocalFile& file, const std::optional<Manifest>& previous) {
  if (!previous) return false;
  const auto published = previous->find(file.path);
  return published != previous->end() && published->second.sha256 == file.sha256 &&
         published->second.size == file.size;
}

}  // namespace

PublishPlan MakePublishPlan(const LocalSite& site, const std::optional<Manifest>& previous) {
  PublishPlan plan;
  plan.first_publish = !previous.has_value();
  plan.waves.resize(kWaveCount);
  for (const LocalFile& file : site.files) {
    if (Unchanged(file, previous)) continue;
    plan.waves[WaveOf(file.path)].push_back(PlannedSend{&file});
    plan.send_bytes += file.size;
    ++plan.send_count;
  }
  plan.next = ManifestOf(site);
  if (previous) {
    for (const auto& [path, published] : *previous) {
      if (!plan.next.contains(path)) plan.deletes.push_back(path);
    }
  }
  return plan;
}

}  // namespace orvandex
