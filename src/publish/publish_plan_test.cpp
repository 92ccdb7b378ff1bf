/*
 * Runs MakePublishPlan over a table of cases and compares the whole plan with what each row
 * expects: waves, deletes, counts and next manifest. A row writes the site and the host's manifest
 * as short File lists, which SiteOf and ManifestOfFiles turn into the planner's input types. Both
 * expand a hash digit in the same way, so equal Files count as an unchanged file. A second test
 * checks where the planned sends point.
 */
#include "publish/publish_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvandex {
namespace {

struct File {
  std::string path;
  uint64_t size;
  char hash_digit;  // the file's SHA-256 is 64 of this digit
};

// Fills in path, size and hash alone and keeps the order of `files`, which the tables here give in
// path order.
LocalSite SiteOf(const std::vector<File>& files) {
  LocalSite site;
  for (const File& file : files) {
    LocalFile local;
    local.path = file.path;
    local.size = file.size;
    local.sha256 = std::string(64, file.hash_digit);
    site.files.push_back(local);
  }
  return site;
}

// Also builds the expected next manifest from a row's site. A path given twice would keep its last
// entry.
Manifest ManifestOfFiles(const std::vector<File>& files) {
  Manifest manifest;
  for (const File& file : files)
    manifest[file.path] = {file.size, std::string(64, file.hash_digit)};
  return manifest;
}

struct PlanCase {
  std::string_view name;
  std::vector<File> site;
  // An empty list would differ from nullopt: a manifest that names no files, so not a first
  // publish.
  std::optional<std::vector<File>> previous;  // nullopt: the host has no manifest
  std::vector<std::vector<std::string>> waves;
  std::vector<std::string> deletes;
  uint64_t send_bytes;
};

// The sizes add up to 465, the first row's send_bytes.
const std::vector<File> kSite = {
    {".htaccess", 10, '1'},      {"files/a.html", 100, '2'},    {"files/b.html", 200, '3'},
    {"index.html", 50, '4'},     {"indexes/0_1.html", 30, '5'}, {"search.txt", 70, '6'},
    {"styles/site.css", 5, '7'},
};

// Each row lists three waves, empty ones too, because the test compares their number. In the
// edited row files/b.html keeps its 200 bytes and differs by hash alone, while index.html keeps
// its hash digit and grows to 51, so 200 + 51 = 251 bytes go. In the last row only the root's
// index.html and search.txt come in the third wave; files/index.html goes in the first.
const PlanCase kPlanCases[] = {
    {"a first publish sends everything and deletes nothing",
     kSite,
     std::nullopt,
     {{".htaccess", "files/a.html", "files/b.html", "styles/site.css"},
      {"indexes/0_1.html"},
      {"index.html", "search.txt"}},
     {},
     465},
    {"the same bytes again send nothing", kSite, kSite, {{}, {}, {}}, {}, 0},
    {"an edited file is sent, also when only its hash tells",
     {{"files/a.html", 100, '2'}, {"files/b.html", 200, '9'}, {"index.html", 51, '4'}},
     {{{"files/a.html", 100, '2'}, {"files/b.html", 200, '3'}, {"index.html", 50, '4'}}},
     {{"files/b.html"}, {}, {"index.html"}},
     {},
     251},
    {"a file gone from the site is deleted, in path order",
     {{"files/b.html", 200, '3'}, {"index.html", 50, '4'}},
     {{{"files/a.html", 100, '2'},
       {"files/b.html", 200, '3'},
       {"files/c.html", 1, '8'},
       {"index.html", 50, '4'}}},
     {{}, {}, {}},
     {"files/a.html", "files/c.html"},
     0},
    {"a file the manifest lacks is sent",
     {{"files/a.html", 100, '2'}, {"files/new.html", 3, '8'}},
     {{{"files/a.html", 100, '2'}}},
     {{"files/new.html"}, {}, {}},
     {},
     3},
    {"the waves go by the path from the root",
     {{"files/index.html", 1, '1'},
      {"files/search.txt", 1, '1'},
      {"index.html", 1, '1'},
      {"indexes.html", 1, '1'},
      {"indexes/0_1.html", 1, '1'},
      {"indexes/old/index.html", 1, '1'},
      {"other.html", 1, '1'},
      {"search.txt", 1, '1'},
      {"search.txt.bak", 1, '1'}},
     std::nullopt,
     {{"files/index.html", "files/search.txt", "indexes.html", "other.html", "search.txt.bak"},
      {"indexes/0_1.html", "indexes/old/index.html"},
      {"index.html", "search.txt"}},
     {},
     9},
};

// Reads through each send's pointer, so the site that the plan was made from must still be alive.
std::vector<std::string> PathsOf(const std::vector<PlannedSend>& wave) {
  std::vector<std::string> paths;
  for (const PlannedSend& send : wave) paths.push_back(send.file->path);
  return paths;
}

TEST(PublishPlanTest, SendsWhatChangedInWavesAndDeletesWhatWent) {
  for (const PlanCase& row : kPlanCases) {
    SCOPED_TRACE(row.name);
    const LocalSite site = SiteOf(row.site);
    std::optional<Manifest> previous;
    if (row.previous) previous = ManifestOfFiles(*row.previous);
    const PublishPlan plan = MakePublishPlan(site, previous);

    EXPECT_EQ(plan.first_publish, !row.previous.has_value());
    // Fatal, since the loop below indexes plan.waves by the row's count.
    ASSERT_EQ(plan.waves.size(), row.waves.size());
    size_t sends = 0;
    for (size_t k = 0; k < row.waves.size(); ++k) {
      EXPECT_EQ(PathsOf(plan.waves[k]), row.waves[k]) << "wave " << k + 1;
      sends += row.waves[k].size();
    }
    EXPECT_EQ(plan.send_count, sends);
    EXPECT_EQ(plan.send_bytes, row.send_bytes);
    EXPECT_EQ(plan.deletes, row.deletes);
    // Deletes alone make a plan non-empty: the row with files gone has no sends but two deletes.
    EXPECT_EQ(plan.empty(), sends == 0 && row.deletes.empty());
    // The next manifest describes the site, whatever was sent.
    const Manifest expected_next = ManifestOfFiles(row.site);
    // Equal sizes, with every expected path found, leave no room for an extra entry.
    ASSERT_EQ(plan.next.size(), expected_next.size());
    for (const auto& [path, file] : expected_next) {
      ASSERT_TRUE(plan.next.contains(path)) << path;
      EXPECT_EQ(plan.next.at(path).size, file.size) << path;
      EXPECT_EQ(plan.next.at(path).sha256, file.sha256) << path;
    }
  }
}

// The sends must be pointers into site.files, not to copies, so each has to lie from the first
// element up to, but not including, the end.
TEST(PublishPlanTest, SendsPointIntoTheSite) {
  const LocalSite site = SiteOf(kSite);
  const PublishPlan plan = MakePublishPlan(site, std::nullopt);
  for (const std::vector<PlannedSend>& wave : plan.waves) {
    for (const PlannedSend& send : wave) {
      EXPECT_GE(send.file, site.files.data());
      EXPECT_LT(send.file, site.files.data() + site.files.size());
    }
  }
}

}  // namespace
}  // namespace orvandex
