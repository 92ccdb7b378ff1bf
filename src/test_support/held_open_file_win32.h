// HeldOpenFile (Windows): a file held open without sharing, as the search indexer, an antivirus
// or a sync client holds a freshly written file for a moment: while it is held, no other program
// can open, replace, rename or remove it. The hold ends when the object goes, or earlier.
#pragma once

#include <chrono>
#include <string>
#include <thread>

namespace orvandex::test_support {

class HeldOpenFile {
 public:
  // Opens the file `path` (a path as FileSystem takes it) without sharing; fails the test when
  // it cannot.
  explicit HeldOpenFile(const std::u16string& path);
  // Lets the file go (after a pending ReleaseAfter() has let it go).
  ~HeldOpenFile();
  HeldOpenFile(const HeldOpenFile&) = delete;
  HeldOpenFile& operator=(const HeldOpenFile&) = delete;

  // Lets the file go `delay` from now, on a thread of its own, while the test goes on.
  void ReleaseAfter(std::chrono::milliseconds delay);

 private:
  void* handle_;  // the system's handle of the open file
  std::thread releaser_;
};

}  // namespace orvandex::test_support
