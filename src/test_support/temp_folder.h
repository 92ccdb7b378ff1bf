// TempFolder: a fresh folder for one test, removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orvandex::test_support {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder as a root folder text of this platform, with a final separator.
  std::u16string root() const;

  // Writes `bytes` to the file `relative` (folders on the way are made).
  void Write(std::string_view relative, std::string_view bytes) const;
  // The bytes of the file `relative`; fails the test when it cannot be read.
  std::string Read(std::string_view relative) const;
  bool Exists(std::string_view relative) const;
  void MakeFolder(std::string_view relative) const;
  // Every file below the folder with its content, for "nothing changed" checks.
  std::string Snapshot() const;

 private:
  std::filesystem::path path_;
};

}  // namespace orvandex::test_support
