// PublishDialogSample: what the Publish dialog shows in the middle of a publish, for the pictures
// of the dialog in the documentation, which the Qt and the Win32 window draw from the same sample.
// The plan is made by the publish's own planner and printed by its own report from a small site
// and manifest, so that its order and its lines are those of a real "Show plan".
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "frame/publish_view.h"
#include "platform/codec.h"
#include "publish/host_address.h"
#include "publish/publish_plan.h"
#include "publish/publish_report.h"
#include "publish/publish_run.h"

namespace orvandex::test_support {

struct PublishDialogSample {
  PublishFields fields;  // the remembered fields, the password among them
  std::u16string plan;   // the list of the "Show plan" before the run
  PublishProgress progress;
  std::u16string progress_line;  // as the dialog's frame writes `progress`
  std::u16string status_line;    // the line under the progress bar while the run goes
};

namespace publish_dialog_sample {

struct SampleFile {
  const char* path;
  uint64_t size;
};

// The site's files that changed since the last publish (the plan's sends), in path order.
inline constexpr SampleFile kChangedFiles[] = {
    {"files/andrey_rublev_1966.html", 6214},     {"files/solaris_1972.html", 5871},
    {"files/stalker_1979.html", 5402},           {"index.html", 18204},
    {"indexes/000_drama.html", 21406},           {"indexes/0_tarkovskiy.html", 9318},
    {"indexes/directors.html", 96311},           {"indexes/genere.html", 40127},
    {"pictures/andrey_rublev_1966.jpg", 612870}, {"pictures/solaris_1972.jpg", 498311},
    {"pictures/stalker_1979.jpg", 541207},       {"search.txt", 52873},
};
// Film pages that the host holds as they are.
inline constexpr int kUnchangedCount = 230;
// A page that the last publish sent and the site no longer has.
inline constexpr char kDeletedPath[] = "files/zerkalo_1974_old.html";
inline constexpr char kAddress[] = "ftpes://ftp.example.org/www";
inline constexpr char kUser[] = "author";
inline constexpr size_t kFilesDone = 3;
inline constexpr uint64_t kBytesDone = 400'000;

// The site and the manifest of its last publish: the unchanged pages with the hash they had, the
// changed files with another one, the deleted page that the site has lost.
inline void MakeSiteAndManifest(LocalSite& site, Manifest& previous) {
  for (const SampleFile& changed : kChangedFiles) {
    site.files.push_back({changed.path, {}, changed.size, std::string(64, 'a'), {}});
    previous[changed.path] = PublishedFile{changed.size, std::string(64, 'b')};
  }
  for (int k = 0; k < kUnchangedCount; ++k) {
    const std::string path = "files/film_" + std::to_string(1000 + k) + ".html";
    site.files.push_back({path, {}, 4096, std::string(64, 'c'), {}});
    previous[path] = PublishedFile{4096, std::string(64, 'c')};
  }
  previous[kDeletedPath] = PublishedFile{3977, std::string(64, 'd')};
  std::sort(site.files.begin(), site.files.end(),
            [](const LocalFile& a, const LocalFile& b) { return a.path < b.path; });
}

// The plan's list as the dialog's frame puts it: what the publish found, then the plan.
inline std::u16string PlanText(const HostAddress& address) {
  PublishSummary summary;
  Manifest previous;
  MakeSiteAndManifest(summary.site, previous);
  summary.plan = MakePublishPlan(summary.site, previous);
  return Utf16(FindingsLines(summary) + PlanLines(summary, address.Url()));
}

}  // namespace publish_dialog_sample

inline PublishDialogSample MakePublishDialogSample() {
  using namespace publish_dialog_sample;
  PublishDialogSample sample;
  sample.fields.address = Utf16(kAddress);
  sample.fields.user = Utf16(kUser);
  sample.fields.password = u"not-the-real-one";
  sample.fields.remember_password = true;
  HostAddress address = ParseHostAddress(kAddress);
  address.user = kUser;
  sample.plan = PlanText(address);
  uint64_t bytes_total = 0;
  for (const SampleFile& changed : kChangedFiles) bytes_total += changed.size;
  sample.progress = {kFilesDone, std::size(kChangedFiles), kBytesDone, bytes_total};
  sample.progress_line =
      Utf16(std::to_string(kFilesDone) + " of " + std::to_string(std::size(kChangedFiles)) +
            " files, " + Megabytes(static_cast<double>(kBytesDone)) + " of " +
            Megabytes(static_cast<double>(bytes_total)) + " MB");
  sample.status_line = Utf16("Publishing to " + address.Name() + "\u2026");
  return sample;
}

}  // namespace orvandex::test_support
