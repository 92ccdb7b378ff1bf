// FaultyFileSystem: the platform's file system with one failure injected, so a test can make any
// read, create, write or rename of a chosen file fail.
#pragma once

#include <string>

#include "platform/file_system.h"

namespace orvandex::testing {

class FaultyFileSystem : public FileSystem {
 public:
  enum class Fault { kNone, kRead, kCreate, kWrite, kPlace };

  // The first operation of kind `fault` on a path that contains `path_part` fails.
  FaultyFileSystem(Fault fault, std::u16string path_part)
      : fault_(fault), path_part_(std::move(path_part)) {}

  bool FolderExists(const std::u16string& path) override;
  std::vector<Entry> ListEntries(const std::u16string& folder) override;
  std::unique_ptr<ReadableFile> OpenForReading(const std::u16string& path) override;
  bool HoldsExactly(const std::u16string& path, std::string_view bytes) override;
  std::unique_ptr<WritableFile> CreateTempBeside(const std::u16string& target,
                                                 std::u16string* temp_path) override;
  Placed PutInPlace(const std::u16string& from, const std::u16string& to,
                    std::u16string* old_file) override;
  void RemoveFile(const std::u16string& path) noexcept override;
  void RemoveLeftoverTempFiles(const std::u16string& folder) noexcept override;

  bool fired() const { return fired_; }

 private:
  bool Fires(Fault kind, const std::u16string& path);

  Fault fault_;
  std::u16string path_part_;
  bool fired_ = false;
};

}  // namespace orvandex::testing
