// FileKind: what an entry is that a run meets where it reads or writes a file, and how a message
// names it. A run reads and replaces ordinary files only, and names anything else it meets in
// the same words on every platform.
#pragma once

#include <string>

namespace orvandex {

enum class FileKind {
  kOrdinaryFile,
  kFolder,
  kPipe,
  kSymbolicLink,  // a symbolic link or, on Windows, a junction
  kDevice,
  kSocket,
  kOther,
};

// "a folder", "a pipe (FIFO)", "a symbolic link", "a device", "a socket", "an ordinary file", or
// "no ordinary file".
inline std::string FileKindText(FileKind kind) {
  switch (kind) {
    case FileKind::kOrdinaryFile: return "an ordinary file";
    case FileKind::kFolder: return "a folder";
    case FileKind::kPipe: return "a pipe (FIFO)";
    case FileKind::kSymbolicLink: return "a symbolic link";
    case FileKind::kDevice: return "a device";
    case FileKind::kSocket: return "a socket";
    case FileKind::kOther: break;
  }
  return "no ordinary file";
}

}  // namespace orvandex
