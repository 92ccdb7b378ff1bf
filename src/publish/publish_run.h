// Publish: mirrors a site folder to its folder on the web host, sending exactly the files whose
// bytes changed. Each file goes under a temporary name in its own folder and is then renamed
// over its target; the new manifest goes last, as the commit point. A publish that stops on the
// way leaves the old manifest, and the next one removes what it left and sends what still
// differs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "catalog/yield.h"
#include "platform/env.h"
#include "publish/host.h"
#include "publish/publish_plan.h"

namespace orvandex {

// The marker a publish leaves in the publish folder while it works, naming the folders where it
// sends; a publish that finds it removes the temporary files that a stopped one left there.
inline constexpr std::string_view kPublishingMarkerName = ".orvandex-publishing";
// The prefix of every name that the program itself writes on the host.
inline constexpr std::string_view kHostTempPrefix = ".orvandex-";

struct PublishProgress {
  size_t files_done = 0;
  size_t files_total = 0;
  uint64_t bytes_done = 0;
  uint64_t bytes_total = 0;
};

struct PublishRequest {
  std::u16string root_folder;  // ending in a separator
  HostLogin login;
  size_t connections = 2;  // 1 to 4
  size_t max_deletes = kDefaultMaxDeletes;
  bool dry_run = false;
};

struct PublishSummary {
  PublishPlan plan;  // what was (or, in a dry run, would be) done
  LocalSite site;    // the plan's files point into it
  size_t sent = 0;
  size_t deleted = 0;
  // Files on the host that no publish wrote, found by a first publish: they stay.
  std::vector<std::string> never_published;
  size_t cleaned_up = 0;  // temporary files of a stopped publish removed
};

// Runs a publish. Throws HostError (the host's failure, naming the host and the file), Error (a
// local file, the delete guard, an empty site) or RunCancelled when `yield` asks to stop; the
// host then keeps its old manifest, and every file under its final name holds its old bytes or
// its new ones. `progress` is called on the run's thread as files and bytes go.
PublishSummary Publish(const PublishRequest& request, const Env& env, const YieldFn& yield,
                       const std::function<void(const PublishProgress&)>& progress);

}  // namespace orvandex
