/*
 * Formats a PublishSummary as text for the user, without changing it or printing anything.
 * PlanLines takes its counts from the plan, while PublishedLine takes the files sent and deleted
 * from what the run recorded; both share UnchangedCount. FindingsLines puts its two lists through
 * ListSome, which applies the limit to each list separately.
 */
#include "publish/publish_report.h"

#include <cstdio>
#include <sstream>
#include <string_view>
#include <vector>

namespace orvandex {

namespace {

constexpr double kBytesPerMegabyte = 1e6;

// The lines `prefix` + entry of at most `most` entries, then how many more there are.
void ListSome(std::ostringstream& lines, const std::vector<std::string>& entries,
              std::string_view prefix, size_t most) {
  for (size_t k = 0; k < entries.size() && k < most; ++k) lines << prefix << entries[k] << "\n";
  // Three entries with `most` 2 give two lines and "1 more"; exactly two entries give no such
  // line.
  if (entries.size() > most) lines << "\u2026 and " << entries.size() - most << " more\n";
}

// Each send is one of the site's files, so the subtraction does not wrap. Deletes do not count
// here, as those files are no longer in the site.
size_t UnchangedCount(const PublishSummary& summary) {
  return summary.site.files.size() - summary.plan.send_count;
}

}  // namespace

std::string Megabytes(double bytes) {
  // The largest uint64_t count takes 16 characters; snprintf would cut a longer text to fit.
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", bytes / kBytesPerMegabyte);
  return text;
}

std::string PlanLines(const PublishSummary& summary, const std::string& url) {
  const PublishPlan& plan = summary.plan;
  std::ostringstream lines;
  for (const std::vector<PlannedSend>& wave : plan.waves) {
    for (const PlannedSend& send : wave) {
      lines << "send " << send.file->path << " (" << send.file->size << " bytes)\n";
    }
  }
  for (const std::string& path : plan.deletes) lines << "delete " << path << "\n";
  lines << "Plan for " << url << ": " << plan.send_count << " files to send (" << plan.send_bytes
        << " bytes), " << plan.deletes.size() << " to delete, " << UnchangedCount(summary)
        << " unchanged; nothing was changed on the host.\n";
  return lines.str();
}

std::string PublishedLine(const PublishSummary& summary, const std::string& url,
                          const std::string& site) {
  std::ostringstream line;
  // The space after `site` goes in only when there is a name, so an empty one leaves no double
  // space.
  line << "Published " << site << (site.empty() ? "" : " ") << "to " << url << ": " << summary.sent
       << " files sent (" << summary.plan.send_bytes << " bytes), " << summary.deleted
       << " deleted, " << UnchangedCount(summary) << " unchanged.\n";
  return line.str();
}

std::string FindingsLines(const PublishSummary& summary, size_t most) {
  std::ostringstream lines;
  ListSome(lines, summary.site.left_out, "Not sent: ", most);
  if (summary.cleaned_up > 0) {
    lines << "Removed " << summary.cleaned_up << " temporary files that a stopped publish left.\n";
  }
  ListSome(lines, summary.never_published, "Left on the host, never published: ", most);
  return lines.str();
}

}  // namespace orvandex
