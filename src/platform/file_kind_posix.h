// The FileKind of a POSIX file mode, for the POSIX file system and lock.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/file_kind.h"

namespace orvandex {

inline FileKind FileKindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kOrdinaryFile;
  if (S_ISDIR(mode)) return FileKind::kFolder;
  if (S_ISFIFO(mode)) return FileKind::kPipe;
  if (S_ISLNK(mode)) return FileKind::kSymbolicLink;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::kDevice;
  if (S_ISSOCK(mode)) return FileKind::kSocket;
  return FileKind::kOther;
}

// What an entry of `mode` is in words (FileKindText).
inline std::string EntryKindText(mode_t mode) { return FileKindText(FileKindOf(mode)); }

}  // namespace orvandex
