// rewrite-pages: changes the film pages of a site as the benchmarks of a run with a stored digest
// need before each timed run, without leaving anything else behind.
//
// Usage: rewrite-pages same SITE_ROOT
//          every page of SITE_ROOT/files/ rewritten in place with its own bytes, on all cores (a
//          catalogue export that changed nothing): every stamp changes, no content does
//        rewrite-pages titles SITE_ROOT COUNT TAG
//          COUNT pages spread evenly over the sorted names get another last letter of their title
//          (one chosen by the number TAG, so that each TAG writes titles unlike the last one's)

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// The line of a film page that holds its title, as the line rules read it.
constexpr std::string_view kTitleOpening = "<p><font size=\"4\" color=\"#0000FF\">";
constexpr std::string_view kTitleClosing = "</font>";
// The letters a changed title may end with (Latin, so that the page's encoding does not matter).
constexpr std::string_view kLastLetters = "QWERTYUIOP";

[[noreturn]] void Fail(const std::string& what, int error) {
  std::fprintf(stderr, "rewrite-pages: %s: %s\n", what.c_str(), std::strerror(error));
  std::exit(1);
}

std::vector<std::string> PagePaths(const std::string& site) {
  const std::string folder = site + "/files";
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) Fail(folder, errno);
  std::vector<std::string> paths;
  while (const dirent* entry = readdir(dir)) {
    // Hidden files and names beginning with "_" are no film pages.
    if (entry->d_name[0] == '.' || entry->d_name[0] == '_') continue;
    paths.push_back(folder + "/" + entry->d_name);
  }
  closedir(dir);
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::string ReadWhole(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(path, errno);
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail(path, errno);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return bytes;
}

// Truncates the file and writes the bytes in one pass, as an editor or an export writes a page.
void WriteWhole(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) Fail(path, errno);
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      Fail(path, errno);
    }
    done += static_cast<size_t>(put);
  }
  if (close(fd) != 0) Fail(path, errno);
}

void RewriteSame(const std::vector<std::string>& paths) {
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t k; (k = next.fetch_add(1)) < paths.size();) {
      WriteWhole(paths[k], ReadWhole(paths[k]));
    }
  };
  const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> threads;
  for (unsigned t = 1; t < workers; ++t) threads.emplace_back(worker);
  worker();
  for (auto& t : threads) t.join();
}

void ChangeTitle(const std::string& path, unsigned tag) {
  std::string bytes = ReadWhole(path);
  const size_t opening = bytes.find(kTitleOpening);
  const size_t closing = opening == std::string::npos
                             ? std::string::npos
                             : bytes.find(kTitleClosing, opening + kTitleOpening.size());
  if (closing == std::string::npos || closing == opening + kTitleOpening.size()) {
    std::fprintf(stderr, "rewrite-pages: %s has no title line\n", path.c_str());
    std::exit(1);
  }
  char& last = bytes[closing - 1];
  char letter = kLastLetters[tag % kLastLetters.size()];
  if (letter == last) letter = kLastLetters[(tag + 1) % kLastLetters.size()];
  last = letter;
  WriteWhole(path, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!((mode == "same" && argc == 3) || (mode == "titles" && argc == 5))) {
    std::fprintf(stderr,
                 "usage: rewrite-pages same SITE_ROOT\n"
                 "       rewrite-pages titles SITE_ROOT COUNT TAG\n");
    return 2;
  }
  const std::vector<std::string> paths = PagePaths(argv[2]);
  if (mode == "same") {
    RewriteSame(paths);
    std::printf("rewrite-pages: %zu pages rewritten with their own bytes\n", paths.size());
    return 0;
  }
  const size_t count = std::min(paths.size(), static_cast<size_t>(std::atol(argv[3])));
  const unsigned tag = static_cast<unsigned>(std::atol(argv[4]));
  for (size_t i = 0; i < count; ++i) ChangeTitle(paths[i * paths.size() / count], tag);
  std::printf("rewrite-pages: %zu titles changed\n", count);
  return 0;
}
