#include "platform/file_kind_win32.h"

#include "platform/native_path_win32.h"

namespace orvandex {

namespace {

// True iff the reparse point of `handle` stands for another name; a point whose tag cannot be
// read counts as one, so that it is never followed nor replaced.
bool IsLink(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag = {};
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) return true;
  return IsReparseTagNameSurrogate(tag.ReparseTag);
}

}  // namespace

std::optional<FileKind> FileKindOfHandle(HANDLE handle) {
  // GetFileType answers FILE_TYPE_UNKNOWN for a kind it does not know and for a failure, and
  // sets the error only for the failure.
  SetLastError(NO_ERROR);
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK: break;
    case FILE_TYPE_PIPE: return FileKind::kPipe;
    case FILE_TYPE_CHAR: return FileKind::kDevice;
    default:
      if (GetLastError() != NO_ERROR) return std::nullopt;
      return FileKind::kOther;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLink(handle)) {
    return FileKind::kSymbolicLink;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileKind::kFolder;
  return FileKind::kOrdinaryFile;
}

std::optional<FileKind> FileKindAt(const std::u16string& path, DWORD flags) {
  const HANDLE handle = CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileKind> kind = FileKindOfHandle(handle);
  CloseHandle(handle);
  return kind;
}

}  // namespace orvandex
