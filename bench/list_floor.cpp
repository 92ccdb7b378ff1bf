// list-floor: the plain input that a run on an unchanged site cannot do without when a stored
// digest tells it what every page held: one listing of SITE/files/ and of SITE/indexes/
// (getdents64), and the stat of every entry (fstatat), spread over as many threads as the machine
// has cores. It reads no page and compares nothing.
//
// Usage: list-floor SITE_ROOT [RUNS]
//   SITE_ROOT  the site whose files/ and indexes/ are listed
//   RUNS       how many times the whole listing is done (default 1); the best time is printed

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kListingBuffer = 256 * 1024;
// Entries a thread takes at a time: a few hundred stat calls, so that threads share the work
// without fighting over the counter.
constexpr size_t kBatch = 256;

[[noreturn]] void Fail(const std::string& what, int error) {
  std::fprintf(stderr, "list-floor: %s: %s\n", what.c_str(), std::strerror(error));
  std::exit(1);
}

struct LinuxDirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

struct Folder {
  std::string path;
  int fd = -1;
  std::vector<std::string> names;
};

// Every name of the folder but "." and "..", in the order the file system gives them.
void List(Folder& folder) {
  folder.fd = open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder.fd < 0) Fail(folder.path, errno);
  std::vector<char> buffer(kListingBuffer);
  for (;;) {
    const long got = syscall(SYS_getdents64, folder.fd, buffer.data(), buffer.size());
    if (got < 0) Fail(folder.path, errno);
    if (got == 0) break;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer.data() + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      folder.names.emplace_back(name);
    }
  }
}

struct Totals {
  size_t entries = 0;
  uint64_t bytes = 0;
};

Totals ListAndStat(const std::string& site) {
  std::vector<Folder> folders(2);
  folders[0].path = site + "/files";
  folders[1].path = site + "/indexes";
  {
    std::vector<std::thread> listers;
    for (Folder& folder : folders) listers.emplace_back([&folder] { List(folder); });
    for (auto& t : listers) t.join();
  }
  struct Item {
    int fd;
    const std::string* name;
  };
  std::vector<Item> items;
  for (const Folder& folder : folders)
    for (const std::string& name : folder.names) items.push_back({folder.fd, &name});

  std::atomic<size_t> next{0};
  std::atomic<uint64_t> bytes{0};
  auto worker = [&] {
    uint64_t mine = 0;
    for (size_t from; (from = next.fetch_add(kBatch)) < items.size();) {
      const size_t to = std::min(items.size(), from + kBatch);
      for (size_t k = from; k < to; ++k) {
        struct stat st;
        if (fstatat(items[k].fd, items[k].name->c_str(), &st, 0) != 0) Fail(*items[k].name, errno);
        mine += static_cast<uint64_t>(st.st_size);
      }
    }
    bytes += mine;
  };
  const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> threads;
  for (unsigned t = 1; t < workers; ++t) threads.emplace_back(worker);
  worker();
  for (auto& t : threads) t.join();
  for (const Folder& folder : folders) close(folder.fd);
  return {items.size(), bytes.load()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: list-floor SITE_ROOT [RUNS]\n");
    return 2;
  }
  const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 1;
  double best = 0;
  Totals totals;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    totals = ListAndStat(argv[1]);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (run == 0 || took.count() < best) best = took.count();
  }
  std::printf("list-floor: %zu entries (%.1f MB) stat'ed on %u threads, best %.4f s\n",
              totals.entries, static_cast<double>(totals.bytes) / 1e6,
              std::max(1u, std::thread::hardware_concurrency()), best);
  return 0;
}
