#include "platform/file_tree.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string_view>

#include "platform/eintr_posix.h"
#include "platform/native_path_posix.h"
#include "platform/os_error.h"

namespace orvandex {

namespace {

// An open folder's descriptor, shared by the sub-folders still to be listed from it, and
// closed when the last of them has been opened.
class FolderHandle {
 public:
  explicit FolderHandle(int fd) : fd_(fd) {}
  ~FolderHandle() { ::close(fd_); }
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// A folder found and not yet listed: its name in the folder `parent`, and its path relative to
// the listed folder with a final "/".
struct PendingFolder {
  std::shared_ptr<const FolderHandle> parent;
  std::string name;
  std::string relative;
};

// The listed folder: its path as given and its real path (links resolved), both in bytes with
// a final "/".
struct TreeRoot {
  std::string given;
  std::string real;
};

// The real path of `path`, or "" when it leads nowhere (a missing target, a loop of links).
std::string RealPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string real = resolved;
  ::free(resolved);
  return real;
}

bool IsInside(const std::string& real, const TreeRoot& root) {
  return real.starts_with(root.real) || real + '/' == root.real;
}

// What the symbolic link `relative` leads to: a file inside the tree (with its size), a folder,
// something out of the tree, or nothing. Resolved from the real path of its folder, so that a
// link to the tree's own folder counts as inside whatever path the tree was given by.
void ClassifyLink(const TreeRoot& root, TreeEntry& entry) {
  const std::string target = RealPath(root.real + entry.path);
  struct stat st;
  if (target.empty() || ::stat(target.c_str(), &st) != 0) {
    entry.kind = TreeEntry::Kind::kOther;
  } else if (!IsInside(target, root)) {
    entry.kind = TreeEntry::Kind::kLinkOutside;
  } else if (S_ISDIR(st.st_mode)) {
    entry.kind = TreeEntry::Kind::kFolderLink;
  } else if (S_ISREG(st.st_mode)) {
    entry.kind = TreeEntry::Kind::kFile;
    entry.size = static_cast<uint64_t>(st.st_size);
  } else {
    entry.kind = TreeEntry::Kind::kOther;
  }
}

int OpenFolderAt(int parent, const std::string& name) {
  return RetryOnInterrupt([&] {
    return ::openat(parent, name.c_str(),
                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  });
}

// Lists the folder `fd` (which it takes over): its files go to `out`, its sub-folders onto
// `pending`. Throws Error naming the folder when it cannot be read.
void ListFolder(int fd, const std::string& relative, const TreeRoot& root,
                std::vector<PendingFolder>& pending, std::vector<TreeEntry>& out) {
  const std::u16string folder_path = FromNativeBytes(root.given + relative);
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    throw OsError(folder_path, error);
  }
  // The sub-folders are opened from a descriptor of their own, as the listing's closes with it.
  const int own = ::dup(fd);
  if (own < 0) {
    const int error = errno;
    ::closedir(dir);
    throw OsError(folder_path, error);
  }
  const auto handle = std::make_shared<const FolderHandle>(own);
  for (;;) {
    errno = 0;
    const dirent* item = ::readdir(dir);
    if (item == nullptr) break;
    const std::string_view name = item->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // An entry removed since the listing read its name is no longer there to send.
    if (::fstatat(::dirfd(dir), item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      pending.push_back({handle, std::string(name), relative + std::string(name) + '/'});
      continue;
    }
    TreeEntry entry;
    entry.path = relative + std::string(name);
    entry.full_path = FromNativeBytes(root.given + entry.path);
    if (S_ISREG(st.st_mode)) {
      entry.size = static_cast<uint64_t>(st.st_size);
    } else if (S_ISLNK(st.st_mode)) {
      ClassifyLink(root, entry);
    } else {
      entry.kind = TreeEntry::Kind::kOther;
    }
    out.push_back(std::move(entry));
  }
  const int error = errno;
  ::closedir(dir);
  if (error != 0) throw OsError(folder_path, error);
}

}  // namespace

std::vector<TreeEntry> ListFileTree(const std::u16string& folder) {
  TreeRoot root;
  root.given = NativeBytes(folder);
  if (root.given.empty() || root.given.back() != '/') root.given += '/';
  const int fd = RetryOnInterrupt(
      [&] { return ::open(root.given.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) throw OsError(folder, errno);
  root.real = RealPath(root.given);
  if (root.real.empty()) {
    const int error = errno;
    ::close(fd);
    throw OsError(folder, error);
  }
  if (root.real.back() != '/') root.real += '/';

  // An explicit stack of folders still to list, so that the depth of the tree costs no depth of
  // calls; a descriptor stays open only while a sub-folder of its folder waits.
  std::vector<TreeEntry> entries;
  std::vector<PendingFolder> pending;
  ListFolder(fd, "", root, pending, entries);
  while (!pending.empty()) {
    PendingFolder next = std::move(pending.back());
    pending.pop_back();
    const int sub = OpenFolderAt(next.parent->fd(), next.name);
    if (sub < 0) throw OsError(FromNativeBytes(root.given + next.relative), errno);
    next.parent.reset();
    ListFolder(sub, next.relative, root, pending, entries);
  }
  return entries;
}

}  // namespace orvandex
