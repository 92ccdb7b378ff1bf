// The texts of a publish's outcome that the command line prints and the window shows: the plan of
// a dry run, the line of a publish done, and what a publish found beside its plan. Each line ends
// in "\n".
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "publish/publish_run.h"

namespace orvandex {

// FindingsLines' `most` where every line is wanted.
inline constexpr size_t kEveryFinding = std::numeric_limits<size_t>::max();

// "12.3": a count of bytes in megabytes of 10^6 bytes, with one decimal.
std::string Megabytes(double bytes);

// A dry run's plan: "send PATH (N bytes)" for each send in the order it would go, "delete PATH"
// for each delete, then the counts, saying that nothing was changed on the host.
std::string PlanLines(const PublishSummary& summary, const std::string& url);

// "Published SITE to URL: S files sent (B bytes), D deleted, U unchanged.", or without a `site`
// "Published to URL: …".
std::string PublishedLine(const PublishSummary& summary, const std::string& url,
                          const std::string& site = {});

// The site's entries that were not sent ("Not sent: …"), the temporary files of a stopped publish
// that were removed, and the host's files that no publish wrote ("Left on the host, never
// published: …"). Of each list at most `most` lines, then "… and N more".
std::string FindingsLines(const PublishSummary& summary, size_t most = kEveryFinding);

}  // namespace orvandex
