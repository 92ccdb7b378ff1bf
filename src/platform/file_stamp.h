// FileStamp: what a listing of a folder tells of one ordinary file without opening it: its size,
// its times at the resolution the file system keeps and its identity on the volume. A file whose
// stamp equals the one taken when it was last read is taken to hold the bytes it held then;
// VolumeTraits says which fields a volume keeps stable enough to compare.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace orvandex {

struct FileStamp {
  uint64_t size = 0;
  // Nanoseconds since 1970-01-01 UTC, at the resolution the file system keeps (NTFS: 100 ns).
  int64_t modified_ns = 0;
  // The last change of the file's status or bytes (POSIX ctime, Windows ChangeTime); 0 where the
  // file system keeps none.
  int64_t changed_ns = 0;
  // The file's identity on its volume: the inode (POSIX), or the 128-bit file id (Windows:
  // FILE_ID_128, low and high halves); and the volume: the device (POSIX), or the volume serial
  // number (Windows).
  uint64_t file_id = 0;
  uint64_t file_id_high = 0;
  uint64_t volume = 0;

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// What the stamps of a volume are worth.
struct VolumeTraits {
  // The coarsest step of its modification times: 1 ns on ext4, XFS, Btrfs and tmpfs, 100 ns on
  // NTFS and ReFS, 2 s on FAT and exFAT and on file systems that the program cannot identify.
  std::chrono::nanoseconds time_resolution{std::chrono::seconds(2)};
  // False where file ids and change times are not stable from one listing to the next (network
  // shares, FAT, exFAT, unknown file systems): they are then left out of the comparison, and only
  // size and modification time count.
  bool stable_ids = false;

  friend bool operator==(const VolumeTraits&, const VolumeTraits&) = default;
};

// True iff `now` shows the same file as `then` by every field that `traits` lets count.
inline bool SameStamp(const FileStamp& now, const FileStamp& then, const VolumeTraits& traits) {
  if (now.size != then.size || now.modified_ns != then.modified_ns) return false;
  if (!traits.stable_ids) return true;
  return now.changed_ns == then.changed_ns && now.file_id == then.file_id &&
         now.file_id_high == then.file_id_high && now.volume == then.volume;
}

}  // namespace orvandex
