// What a run leaves in a site, for the tests of runs that fail, are killed or are asked to stop:
// the pages of the navigation with their bytes, and the run's own files (the lock, the placing
// record and temporary files, whose names begin with ".orvandex"; the site's digest, which a
// run that succeeds leaves on purpose, is none of them).
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/codec.h"
#include "store/site_digest.h"
#include "test_support/temp_folder.h"

namespace orvandex::test_support {

// The run's own files in `folder` (not below it).
inline int OwnFilesIn(const std::filesystem::path& folder) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    count += name.starts_with(".orvandex") && name != Utf8(kSiteDigestName);
  }
  return count;
}

// The run's own files in the root folder and the index folder of `site`.
inline int OwnFilesInSite(const TempFolder& site) {
  return OwnFilesIn(site.path()) + OwnFilesIn(site.path() / "indexes");
}

// "index.html" and the files of the index folder with their bytes, one "name = bytes" line
// each in the order of the names, without the run's own files.
inline std::string NavigationOf(const TempFolder& site) {
  std::vector<std::string> lines;
  const std::filesystem::path root = site.path();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string name = std::filesystem::relative(entry.path(), root).generic_string();
    if (entry.is_directory() || !(name == "index.html" || name.starts_with("indexes/")) ||
        entry.path().filename().string().starts_with(".orvandex")) {
      continue;
    }
    lines.push_back(name + " = " + site.Read(name) + "\n");
  }
  std::sort(lines.begin(), lines.end());
  std::string all;
  for (const std::string& line : lines) all += line;
  return all;
}

}  // namespace orvandex::test_support
