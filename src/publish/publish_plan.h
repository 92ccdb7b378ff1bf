// PublishPlan: what a publish does on the host, in the order that never shows readers a link to
// a page that has not arrived: film pages and the author's other files first, then the index
// folder, then the home page and the search file, and the deletions last.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "publish/local_site.h"
#include "publish/manifest.h"

namespace orvandex {

struct PlannedSend {
  const LocalFile* file = nullptr;  // in the LocalSite the plan was made from
};

struct PublishPlan {
  // The sends in waves: a wave starts only once every file of the one before is in place.
  std::vector<std::vector<PlannedSend>> waves;
  std::vector<std::string> deletes;  // published before, gone from the site now; path order
  uint64_t send_bytes = 0;
  size_t send_count = 0;
  bool first_publish = false;  // the host had no manifest
  Manifest next;               // the manifest to write once everything is done

  // True iff nothing on the host changes: no send and no delete (the manifest stays too).
  bool empty() const { return send_count == 0 && deletes.empty(); }
};

// The default of --max-deletes.
inline constexpr size_t kDefaultMaxDeletes = 500;

// Compares the site with the host's manifest (nullopt: the host has none yet). A file is sent
// when the manifest lacks it or names another hash; a file is deleted only when the manifest
// names it and the site no longer has it.
PublishPlan MakePublishPlan(const LocalSite& site, const std::optional<Manifest>& previous);

}  // namespace orvandex
