// compare-floor: the plain input that a "Make Indexes" run on an unchanged catalogue cannot do
// without, for the benchmarks to compare such a re-run against: every film page and every page
// the run wrote before, each read completely, on as many threads as the machine has cores. It
// parses and compares nothing.
//
// Usage: compare-floor SITE_ROOT SIZES_FILE
//   SITE_ROOT   the site whose SITE_ROOT/files/* are read
//   SIZES_FILE  one line per written page: "size name", name relative to SITE_ROOT

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kReadChunk = 64 * 1024;

[[noreturn]] void Fail(const std::string& what, int error) {
  std::fprintf(stderr, "compare-floor: %s: %s\n", what.c_str(), std::strerror(error));
  std::exit(1);
}

uint64_t ReadWhole(const std::string& path, std::vector<char>& buffer) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(path, errno);
  uint64_t total = 0;
  for (;;) {
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail(path, errno);
    }
    if (got == 0) break;
    total += static_cast<uint64_t>(got);
  }
  close(fd);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: compare-floor SITE_ROOT SIZES_FILE\n");
    return 2;
  }
  const std::string site = argv[1];
  std::vector<std::string> paths;
  {
    const std::string folder = site + "/files";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) Fail(folder, errno);
    while (const dirent* entry = readdir(dir)) {
      // Hidden files and names beginning with "_" are no film pages.
      if (entry->d_name[0] == '.' || entry->d_name[0] == '_') continue;
      paths.push_back(folder + "/" + entry->d_name);
    }
    closedir(dir);
  }
  {
    std::ifstream sizes(argv[2]);
    if (!sizes) Fail(argv[2], errno);
    std::string line;
    while (std::getline(sizes, line)) {
      const size_t blank = line.find(' ');
      if (blank != std::string::npos) paths.push_back(site + "/" + line.substr(blank + 1));
    }
  }

  std::atomic<size_t> next{0};
  std::atomic<uint64_t> total{0};
  auto worker = [&] {
    std::vector<char> buffer(kReadChunk);
    for (size_t k; (k = next.fetch_add(1)) < paths.size();) total += ReadWhole(paths[k], buffer);
  };
  const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> threads;
  for (unsigned t = 1; t < workers; ++t) threads.emplace_back(worker);
  worker();
  for (auto& t : threads) t.join();
  std::printf("compare-floor: read %zu files (%.1f MB) on %u threads\n", paths.size(),
              static_cast<double>(total.load()) / 1e6, workers);
  return 0;
}
