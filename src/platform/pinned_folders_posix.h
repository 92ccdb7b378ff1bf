// PinnedFolders: the POSIX file system's table of the folders that runs hold open
// (FileSystem::PinFolders), and where a path is found while they are held: in the opened folder
// by its last name, rather than from the root again. Locate() may be called from any thread;
// Pin() and the end of the pins come from the thread that runs the command.
#pragma once

#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "platform/folder_pins.h"

namespace orvandex {

// Where a POSIX call finds an entry: `name` in the folder of the descriptor `folder`, or the
// whole path from the root or the working folder where `folder` is AT_FDCWD.
struct PosixPlace {
  int folder;
  std::string name;
};

// The descriptor of a pinned folder that was missing when it was pinned: nothing is found in
// it.
inline constexpr int kMissingFolder = -2;

class PinnedFolders {
 public:
  PinnedFolders() = default;
  PinnedFolders(const PinnedFolders&) = delete;
  PinnedFolders& operator=(const PinnedFolders&) = delete;

  // As FileSystem::PinFolders.
  std::unique_ptr<FolderPins> Pin(const std::u16string& root,
                                  const std::vector<std::u16string>& sub_folders);

  // Where `path` is: in a pinned folder, its descriptor and the last name of the path ("." for
  // a path that names the folder itself, ending in the separator); anywhere else, the path.
  PosixPlace Locate(const std::u16string& path) const;

 private:
  class Pins;
  friend class Pins;
  void Add(const Pins* pins);
  void Drop(const Pins* pins);

  mutable std::shared_mutex mutex_;
  std::vector<const Pins*> held_;
};

}  // namespace orvandex
