#include "platform/file_tree.h"

#include <string_view>

#include "platform/codec.h"
#include "platform/last_error_win32.h"
#include "platform/native_path_win32.h"
#include "platform/os_error.h"
#include "platform/windows_api.h"

namespace orvandex {

namespace {

// A folder found and not yet listed: its paths relative to the listed folder, in the platform's
// form (with a final "\") and as TreeEntry::path gives it (with a final "/").
struct PendingFolder {
  std::u16string native;
  std::string relative;
};

// The listed folder: its path as given, with a final separator, and its final path (links
// resolved, as the system names it).
struct TreeRoot {
  std::u16string given;
  std::wstring final_path;
};

// The final path of the entry that `path` leads to, links followed ("\\?\C:\…" or
// "\\?\UNC\server\…", without a final "\"), and into `info` where given what it is; empty
// when it leads nowhere, or, with `info`, to no file on a disk.
std::wstring FinalPath(const std::u16string& path, BY_HANDLE_FILE_INFORMATION* info) {
  const HANDLE handle = CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::wstring final_path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n =
        GetFinalPathNameByHandleW(handle, final_path.data(), static_cast<DWORD>(final_path.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) {
      final_path.clear();
      break;
    }
    if (n < final_path.size()) {
      final_path.resize(n);
      break;
    }
    final_path.resize(n);
  }
  const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
  if (info != nullptr && (!disk || !GetFileInformationByHandle(handle, info))) final_path.clear();
  CloseHandle(handle);
  while (final_path.size() > 1 && final_path.back() == L'\\') final_path.pop_back();
  return final_path;
}

// True iff `path` begins with `prefix`, letters compared as the file system compares names.
bool BeginsWith(std::wstring_view path, std::wstring_view prefix) {
  return path.size() >= prefix.size() &&
         CompareStringOrdinal(path.data(), static_cast<int>(prefix.size()), prefix.data(),
                              static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

bool IsInside(const std::wstring& target, const TreeRoot& root) {
  if (!BeginsWith(target, root.final_path)) return false;
  return target.size() == root.final_path.size() || target[root.final_path.size()] == L'\\';
}

// What the link `entry` (a symbolic link or a junction) leads to: a file inside the tree (with
// its size), a folder, something out of the tree, or nothing.
void ClassifyLink(const TreeRoot& root, TreeEntry& entry) {
  BY_HANDLE_FILE_INFORMATION info = {};
  const std::wstring target = FinalPath(entry.full_path, &info);
  if (target.empty()) {
    entry.kind = TreeEntry::Kind::kOther;
  } else if (!IsInside(target, root)) {
    entry.kind = TreeEntry::Kind::kLinkOutside;
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    entry.kind = TreeEntry::Kind::kFolderLink;
  } else {
    entry.kind = TreeEntry::Kind::kFile;
    entry.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  }
}

// True iff a reparse point of this tag stands for another name (a symbolic link, a junction);
// any other (a file of a sync client, a deduplicated file) is the file or folder it holds. A
// point listed without its tag (Wine lists a POSIX link to a folder so) counts as a link, so
// that it is never followed.
bool IsLinkTag(DWORD tag) { return tag == 0 || IsReparseTagNameSurrogate(tag); }

// Lists the folder `folder`: its files go to `out`, its sub-folders onto `pending`. Throws
// Error naming the folder when it cannot be listed.
void ListFolder(const TreeRoot& root, const PendingFolder& folder,
                std::vector<PendingFolder>& pending, std::vector<TreeEntry>& out) {
  const std::u16string path = root.given + folder.native;
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileExW((WidePath(path) + L"*").c_str(), FindExInfoBasic, &data,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) throw OsError(path, LastFileError());
  do {
    const std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::u16string native_name = FromWide(name);
    const std::string utf8_name = Utf8(native_name);
    const bool link =
        (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLinkTag(data.dwReserved0);
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !link) {
      pending.push_back({folder.native + native_name + u'\\', folder.relative + utf8_name + '/'});
      continue;
    }
    TreeEntry entry;
    entry.path = folder.relative + utf8_name;
    entry.full_path = path + native_name;
    if (link) {
      ClassifyLink(root, entry);
    } else {
      entry.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    out.push_back(std::move(entry));
  } while (FindNextFileW(find, &data));
  const int error = LastFileError();
  FindClose(find);
  if (error != ERROR_NO_MORE_FILES) throw OsError(path, error);
}

}  // namespace

std::vector<TreeEntry> ListFileTree(const std::u16string& folder) {
  TreeRoot root;
  root.given = folder;
  if (root.given.empty() || (root.given.back() != u'\\' && root.given.back() != u'/')) {
    root.given += u'\\';
  }
  // The folder itself is opened by its name without the final separator (but a drive's root).
  std::u16string name = root.given;
  while (name.size() > 1 && (name.back() == u'\\' || name.back() == u'/') &&
         name[name.size() - 2] != u':') {
    name.pop_back();
  }
  root.final_path = FinalPath(name, nullptr);
  if (root.final_path.empty()) throw OsError(folder, LastFileError());

  // An explicit stack of folders still to list, so that the depth of the tree costs no depth of
  // calls.
  std::vector<TreeEntry> entries;
  std::vector<PendingFolder> pending = {PendingFolder{}};
  while (!pending.empty()) {
    const PendingFolder next = std::move(pending.back());
    pending.pop_back();
    ListFolder(root, next, pending, entries);
  }
  return entries;
}

}  // namespace orvandex
