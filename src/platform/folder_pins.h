// FolderPins: the folders that a run opened once at its start (FileSystem::PinFolders), so that
// its later calls work in those folders whatever comes to stand under their names meanwhile. The
// run holds it until its last call on the folders; made before the run's worker threads use the
// file system, and only read from then on.
#pragma once

namespace orvandex {

class FolderPins {
 public:
  FolderPins() = default;
  // Closes the folders; from then on their paths are found from the root again.
  virtual ~FolderPins() = default;
  FolderPins(const FolderPins&) = delete;
  FolderPins& operator=(const FolderPins&) = delete;
};

}  // namespace orvandex
