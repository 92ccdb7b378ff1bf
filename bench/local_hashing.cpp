// local-hashing: the local half of a publish, timed alone: reading and hashing every file of a
// site over the cores, as a publish does before it asks the host anything. It also writes the
// manifest that describes the site, so that the publish benchmark can give the host a folder
// whose manifest matches the site (a publish with nothing to send).
//
// Usage: local-hashing SITE_ROOT RUNS MANIFEST_OUT
//   prints "SECONDS FILES BYTES": the best of RUNS runs, the files read and their bytes.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/codec.h"
#include "platform/env.h"
#include "publish/local_site.h"
#include "publish/manifest.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: local-hashing SITE_ROOT RUNS MANIFEST_OUT\n");
    return 2;
  }
  const std::u16string root = orvandex::Utf16(fs::absolute(argv[1]).string() + "/");
  const int runs = std::max(1, std::atoi(argv[2]));
  try {
    const orvandex::Env env = orvandex::Env::Default();
    double best = 0;
    orvandex::LocalSite site;
    for (int i = 0; i < runs; ++i) {
      const auto start = std::chrono::steady_clock::now();
      site = orvandex::ReadLocalSite(root, env.files, nullptr);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (i == 0 || seconds < best) best = seconds;
    }
    uint64_t bytes = 0;
    for (const orvandex::LocalFile& file : site.files) bytes += file.size;
    std::ofstream manifest(argv[3], std::ios::binary);
    manifest << orvandex::FormatManifest(orvandex::ManifestOf(site));
    if (!manifest.flush()) {
      std::fprintf(stderr, "local-hashing: %s: cannot be written\n", argv[3]);
      return 1;
    }
    std::printf("%.3f %zu %llu\n", best, site.files.size(), static_cast<unsigned long long>(bytes));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "local-hashing: %s\n", e.what());
    return 1;
  }
  return 0;
}
