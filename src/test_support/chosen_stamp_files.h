// ChosenStampFiles: the platform's file system (a FaultyFileSystem) with the stamps of a volume
// of the test's choosing: its traits, and the moment a digest is taken (the time that the
// temporary file of the site's digest shows), so that a time-stamp tick of any resolution can be
// played out on any volume.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_stamp.h"
#include "test_support/faulty_file_system.h"

namespace orvandex::test_support {

class ChosenStampFiles : public FaultyFileSystem {
 public:
  using FaultyFileSystem::FaultyFileSystem;
  std::optional<VolumeTraits> traits;
  std::optional<int64_t> taken_ns;

  VolumeTraits TraitsOfVolume(const std::u16string& folder) noexcept override {
    return traits ? *traits : FaultyFileSystem::TraitsOfVolume(folder);
  }
  FileStamp StampOf(const std::u16string& path) override {
    FileStamp stamp = FaultyFileSystem::StampOf(path);
    const size_t slash = path.find_last_of(u"/\\");
    const std::u16string_view name = std::u16string_view(path).substr(slash + 1);
    if (taken_ns && name.starts_with(u".orvandex")) stamp.modified_ns = *taken_ns;
    return stamp;
  }
};

}  // namespace orvandex::test_support
