// index-floor: the plain input and output that a "Make Indexes" run cannot do without, for the
// benchmarks to compare the run against. It reads every film page completely with plain read()
// calls and then writes files of the sizes that a real run wrote, each in one pass; it parses
// nothing and builds nothing.
//
// Usage: index-floor SITE_ROOT SIZES_FILE OUT_DIR
//   SITE_ROOT   the site whose SITE_ROOT/files/* are read
//   SIZES_FILE  one line per output file: "size name", name relative to OUT_DIR (may hold "/")
//   OUT_DIR     where the files are written (created when missing)

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Output is written in pieces of this size, as the site's page writers flush their buffers.
constexpr size_t kWriteChunk = 64 * 1024;

[[noreturn]] void Fail(const std::string& what, int error) {
  std::fprintf(stderr, "index-floor: %s: %s\n", what.c_str(), std::strerror(error));
  std::exit(1);
}

// Reads every ordinary film page of `folder` to its end; returns the bytes read.
uint64_t ReadFilmPages(const std::string& folder, size_t* page_count) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) Fail(folder, errno);
  std::vector<char> buffer(kWriteChunk);
  uint64_t total = 0;
  *page_count = 0;
  while (const dirent* entry = readdir(dir)) {
    // Hidden files and names beginning with "_" are no film pages.
    if (entry->d_name[0] == '.' || entry->d_name[0] == '_') continue;
    const std::string path = folder + "/" + entry->d_name;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail(path, errno);
    struct stat info;
    if (fstat(fd, &info) != 0) Fail(path, errno);
    if (!S_ISREG(info.st_mode)) {
      close(fd);
      continue;
    }
    const size_t wanted = static_cast<size_t>(info.st_size) + 1;  // +1 to see the end at once
    if (buffer.size() < wanted) buffer.resize(wanted);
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
    ++*page_count;
  }
  closedir(dir);
  return total;
}

void MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) Fail(folder, errno);
  }
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) Fail(path, errno);
}

// Writes one file of `size` bytes in one pass.
void WriteFileOfSize(const std::string& path, uint64_t size, const std::vector<char>& chunk) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Fail(path, errno);
  while (size > 0) {
    const size_t piece = size < chunk.size() ? static_cast<size_t>(size) : chunk.size();
    const ssize_t put = write(fd, chunk.data(), piece);
    if (put < 0) {
      if (errno == EINTR) continue;
      Fail(path, errno);
    }
    size -= static_cast<uint64_t>(put);
  }
  if (close(fd) != 0) Fail(path, errno);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: index-floor SITE_ROOT SIZES_FILE OUT_DIR\n");
    return 2;
  }
  const std::string site = argv[1];
  const std::string out_dir = argv[3];

  struct Output {
    uint64_t size;
    std::string name;
  };
  std::vector<Output> outputs;
  {
    std::ifstream sizes(argv[2]);
    if (!sizes) Fail(argv[2], errno);
    std::string line;
    while (std::getline(sizes, line)) {
      if (line.empty()) continue;
      char* end = nullptr;
      const unsigned long long size = std::strtoull(line.c_str(), &end, 10);
      if (end == line.c_str() || *end != ' ' || end[1] == '\0') {
        std::fprintf(stderr, "index-floor: %s: not a \"size name\" line: %s\n", argv[2],
                     line.c_str());
        return 1;
      }
      outputs.push_back({size, std::string(end + 1)});
    }
  }

  size_t page_count = 0;
  const uint64_t read_bytes = ReadFilmPages(site + "/files", &page_count);

  MakeFolders(out_dir);
  std::unordered_set<std::string> folders;
  const std::vector<char> chunk(kWriteChunk, 'x');
  uint64_t written = 0;
  for (const Output& output : outputs) {
    const std::string path = out_dir + "/" + output.name;
    const size_t slash = path.rfind('/');
    const std::string folder = path.substr(0, slash);
    if (folders.insert(folder).second) MakeFolders(folder);
    WriteFileOfSize(path, output.size, chunk);
    written += output.size;
  }
  std::printf("index-floor: read %zu pages (%.1f MB), wrote %zu files (%.1f MB)\n", page_count,
              static_cast<double>(read_bytes) / 1e6, outputs.size(),
              static_cast<double>(written) / 1e6);
  return 0;
}
