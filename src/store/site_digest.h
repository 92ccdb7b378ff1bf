// SiteDigest: what the last run that succeeded knew of the site, kept in ".orvandex.state" in the
// root beside the lock, so that the next run reads only the film pages that changed since and
// compares only the written pages whose files changed. It is a cache and nothing more: a missing,
// unreadable, truncated or foreign digest, or one written for another root, volume, build or
// collation, is no digest, and the run then reads everything. Deleting it is always safe.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_stamp.h"
#include "platform/file_system.h"
#include "store/content_hash.h"

namespace orvandex {

// The digest's file in the site's root folder; hidden on POSIX, like the lock beside it.
inline constexpr std::u16string_view kSiteDigestName = u".orvandex.state";

// The commands that keep what they take from a film page in the digest, each in its own section
// of the page's entry.
enum class DigestSection { kIndexes, kSearch, kCheck };
inline constexpr size_t kDigestSectionCount = 3;

// What a digest must match to be used: anything else in its header makes it no digest.
struct DigestHeader {
  std::string program_version;  // ORVANDEX_VERSION
  // The hash of everything besides the pages that shapes the output: the line rules, the page
  // texts, the capacities, the collation and its locale.
  PageHash shape_hash{};
  std::u16string root_folder;  // as the run named it, with its final separator
  uint64_t root_volume = 0;    // FileStamp::volume and file_id of the root folder
  uint64_t root_id = 0;

  friend bool operator==(const DigestHeader&, const DigestHeader&) = default;
};

struct DigestFilmPage {
  std::u16string name;  // in the film folder
  FileStamp stamp;
  // ContentHash128 of its bytes, by which a page whose stamp changed is found to hold the same
  // bytes.
  PageHash hash{};
  // What each command took from the page, encoded by that command; empty where it has not read
  // this page's present bytes.
  std::array<std::string, kDigestSectionCount> sections;

  friend bool operator==(const DigestFilmPage&, const DigestFilmPage&) = default;
};

struct DigestWrittenPage {
  std::u16string target;  // relative to the root folder, in the platform's form
  FileStamp stamp;        // of the page once it was in place
  uint64_t hash = 0;      // ContentHash of its bytes

  friend bool operator==(const DigestWrittenPage&, const DigestWrittenPage&) = default;
};

struct SiteDigest {
  DigestHeader header;
  // The moment the digest was taken, on the file system's own clock: the modification time of
  // a file that the run wrote just then. A stamp this close to it (within the volume's time
  // resolution) may hide a later change in the same tick: such a page is read again.
  int64_t taken_ns = 0;
  std::vector<DigestFilmPage> films;  // in the order of the run's listing
  std::vector<DigestWrittenPage> written;

  friend bool operator==(const SiteDigest&, const SiteDigest&) = default;
};

// The digest of the site at `root_folder`, or nullopt when there is none to use: missing,
// unreadable, truncated, damaged (its checksum), of another format, or with a header other than
// `expected`. Never throws.
std::optional<SiteDigest> ReadSiteDigest(const std::u16string& root_folder,
                                         const DigestHeader& expected, FileSystem& files) noexcept;

// Writes `digest` as the site's digest, as the placing record is written: a temporary file beside
// it, synced, then renamed over it; `digest.taken_ns` is set from the temporary file's own
// modification time when it is created, before the rest is written. Throws Error naming the
// file; the old digest is then removed (RemoveSiteDigest), so that no stale digest is left.
void WriteSiteDigest(const std::u16string& root_folder, SiteDigest& digest, FileSystem& files);

// The digest's bytes as WriteSiteDigest writes them, and back: ParseSiteDigest gives nullopt for
// anything but the complete, undamaged bytes of a digest whose header is `expected`.
std::string SiteDigestBytes(const SiteDigest& digest);
std::optional<SiteDigest> ParseSiteDigest(std::string_view bytes,
                                          const DigestHeader& expected) noexcept;

// Removes the site's digest; none there is no failure. Never throws.
void RemoveSiteDigest(const std::u16string& root_folder, FileSystem& files) noexcept;

// True iff a page stamped `modified_ns` may have changed within the same time-stamp tick as the
// digest's taking, so that its stamp proves nothing.
bool IsRacy(int64_t modified_ns, int64_t taken_ns, const VolumeTraits& traits);

}  // namespace orvandex
