#include "platform/pinned_folders_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "platform/eintr_posix.h"
#include "platform/entry_in_the_way.h"
#include "platform/native_path_posix.h"
#include "platform/os_error.h"

#ifdef SYS_openat2
#include <linux/openat2.h>
#endif

namespace orvandex {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// `path` without the separator at its end, which would make the system follow a link there.
std::string WithoutFinalSeparator(std::u16string_view path) {
  std::string native = NativeBytes(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return native;
}

// Throws EntryInTheWay when `name` in `folder` is a symbolic link; true iff it is a folder,
// false when it is missing or something else.
bool IsFolderOfItsOwn(int folder, const std::string& name, const std::u16string& path) {
  struct stat st;
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw OsError(path, errno);
  }
  if (S_ISLNK(st.st_mode)) throw EntryInTheWay(path, FileKind::kSymbolicLink, FileKind::kFolder);
  return S_ISDIR(st.st_mode);
}

// Closes a descriptor when it goes out of scope, unless it is the one kept.
struct StepCloser {
  int fd;
  int kept;
  ~StepCloser() {
    if (fd >= 0 && fd != kept) ::close(fd);
  }
};

// The folder `root` itself, opened without following a link there; the folders above it are
// the user's to choose.
int OpenRoot(const std::u16string& root) {
  const std::string native = WithoutFinalSeparator(root);
  const int fd = RetryOnInterrupt(
      [&] { return ::open(native.c_str(), kFolderFlags | O_NOFOLLOW | O_NONBLOCK); });
  if (fd >= 0) return fd;
  const int error = errno;
  IsFolderOfItsOwn(AT_FDCWD, native, root);
  throw OsError(root, error);
}

// Opens `relative` in `root` one name at a time, following no link and never leaving the root;
// kMissingFolder where a name on the way is missing or no folder.
int OpenStepByStep(int root, const std::string& relative, const std::u16string& path) {
  int folder = root;
  size_t begin = 0;
  while (begin < relative.size()) {
    size_t end = relative.find('/', begin);
    if (end == std::string::npos) end = relative.size();
    const std::string name = relative.substr(begin, end - begin);
    begin = end + 1;
    if (name.empty()) continue;
    StepCloser above{folder, root};
    if (name == "." || name == "..") throw OsError(path, EXDEV);
    const int next = RetryOnInterrupt(
        [&] { return ::openat(folder, name.c_str(), kFolderFlags | O_NOFOLLOW | O_NONBLOCK); });
    if (next < 0) {
      const int error = errno;
      if (!IsFolderOfItsOwn(folder, name, path)) return kMissingFolder;
      throw OsError(path, error);  // a folder that may not be opened
    }
    folder = next;
  }
  if (folder != root) return folder;
  const int again = RetryOnInterrupt([&] { return ::openat(root, ".", kFolderFlags); });
  if (again < 0) throw OsError(path, errno);
  return again;
}

// Opens `relative` in `root` without links and without leaving it: in one call where the kernel
// has openat2 (Linux 5.6), which a filter of system calls may forbid too, and else step by step;
// a failure is told apart step by step.
int OpenBeneath(int root, const std::u16string& relative, const std::u16string& path) {
  const std::string native = WithoutFinalSeparator(relative);
#ifdef SYS_openat2
  struct open_how how = {};
  how.flags = kFolderFlags | O_NONBLOCK;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  const long fd = RetryOnInterrupt(
      [&] { return ::syscall(SYS_openat2, root, native.c_str(), &how, sizeof(how)); });
  if (fd >= 0) return static_cast<int>(fd);
#endif
  return OpenStepByStep(root, native, path);
}

}  // namespace

// The folders of one PinFolders call, open until this goes.
class PinnedFolders::Pins : public FolderPins {
 public:
  struct Folder {
    std::u16string path;  // as the callers spell it, ending in the separator
    int fd;               // kMissingFolder for one that was missing
  };

  explicit Pins(PinnedFolders& table) : table_(table) {}
  ~Pins() override {
    if (added_) table_.Drop(this);
    for (const Folder& folder : folders_) {
      if (folder.fd >= 0) ::close(folder.fd);
    }
  }

  void Keep(std::u16string path, int fd) { folders_.push_back({std::move(path), fd}); }
  void Register() {
    table_.Add(this);
    added_ = true;
  }
  const std::vector<Folder>& folders() const { return folders_; }

 private:
  PinnedFolders& table_;
  std::vector<Folder> folders_;
  bool added_ = false;
};

std::unique_ptr<FolderPins> PinnedFolders::Pin(const std::u16string& root,
                                               const std::vector<std::u16string>& sub_folders) {
  auto pins = std::make_unique<Pins>(*this);
  const int root_fd = OpenRoot(root);
  pins->Keep(root, root_fd);
  for (const std::u16string& sub_folder : sub_folders) {
    const std::u16string path = root + sub_folder;
    pins->Keep(path, OpenBeneath(root_fd, sub_folder, path));
  }
  pins->Register();
  return pins;
}

void PinnedFolders::Add(const Pins* pins) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  held_.push_back(pins);
}

void PinnedFolders::Drop(const Pins* pins) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  std::erase(held_, pins);
}

PosixPlace PinnedFolders::Locate(const std::u16string& path) const {
  const size_t separator = path.rfind(u'/');
  if (separator != std::u16string::npos) {
    const std::u16string_view folder = std::u16string_view(path).substr(0, separator + 1);
    std::shared_lock<std::shared_mutex> lock(mutex_);
    for (const Pins* pins : held_) {
      for (const Pins::Folder& pinned : pins->folders()) {
        if (pinned.path != folder) continue;
        const std::u16string_view name = std::u16string_view(path).substr(separator + 1);
        return {pinned.fd, name.empty() ? std::string(".") : NativeBytes(name)};
      }
    }
  }
  return {AT_FDCWD, NativeBytes(path)};
}

}  // namespace orvandex
