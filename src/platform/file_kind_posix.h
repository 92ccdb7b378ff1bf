// What an entry that is no ordinary file is, in the words of a message, for the POSIX file
// system and lock: a run reads and replaces ordinary files only, and names anything else it
// meets where it reads or writes.
#pragma once

#include <sys/stat.h>

#include <string>

namespace orvandex {

// "a folder", "a pipe (FIFO)", "a symbolic link", "a device", "a socket", or "no ordinary file".
inline std::string EntryKindText(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe (FIFO)";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "no ordinary file";
}

}  // namespace orvandex
