// SiteDigest: what the last run that succeeded knew of the site, kept in ".orvandex.state" in the
// root beside the lock, so that the next run reads only the film pages that changed since and
// compares only the written pages whose files changed. It is a cache and nothing more: a missing,
// unreadable, truncated or foreign digest, or one written for another root, volume, build or
// collation, is no digest, and the run then reads everything. Deleting it is always safe.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_stamp.h"
#include "platform/file_system.h"
#include "store/content_hash.h"
#include "store/sha256.h"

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

// What a command's last run made of the film pages that the digest lists, and of everything
// else that shaped its outputs: a run that finds those pages and the command's written pages
// unchanged by their stamps, and the other inputs hashing the same, has these outputs already.
struct DigestOutcome {
  uint64_t inputs_hash = 0;  // of what shapes the outputs besides the pages (the command's)
  // How many of the digest's written pages are the command's: every page of that run.
  uint32_t written_count = 0;
  std::string summary;  // what the run reports, in the command's byte form; empty: no outcome

  friend bool operator==(const DigestOutcome&, const DigestOutcome&) = default;
};

// A file of the site that a publish hashed: the manifest on the host names every file by its
// SHA-256, which a file whose stamp shows it unchanged since need not be read again for.
struct DigestPublishedFile {
  std::string path;  // as the publish names it: relative to the root, UTF-8, "/" between parts
  FileStamp stamp;   // as the publish's listing gave it, before the file was read
  Sha256::Digest sha256{};

  friend bool operator==(const DigestPublishedFile&, const DigestPublishedFile&) = default;
};

// What the last publish that hashed the site's files knew of them. It is its own moment: a
// publish replaces it and keeps the rest of the digest as it was, and a writing run keeps it as
// it was (an entry whose file changed since no longer matches its stamp).
struct DigestPublished {
  // The moment the publish's listing stands for, as SiteDigest::taken_ns for the film pages.
  int64_t taken_ns = 0;
  std::vector<DigestPublishedFile> files;  // in the publish's path order

  friend bool operator==(const DigestPublished&, const DigestPublished&) = default;
};

struct SiteDigest {
  DigestHeader header;
  // The moment the digest was taken, on the file system's own clock: the modification time of
  // a file that the run wrote just then. A stamp this close to it (within the volume's time
  // resolution) may hide a later change in the same tick: such a page is read again.
  int64_t taken_ns = 0;
  std::vector<DigestFilmPage> films;  // in the order of the run's listing
  std::vector<DigestWrittenPage> written;
  // By command (DigestSection); each holds only while the film entries stay as that run left
  // them.
  std::array<DigestOutcome, kDigestSectionCount> outcomes;
  DigestPublished published;

  friend bool operator==(const SiteDigest&, const SiteDigest&) = default;
};

// A digest's bytes taken apart but for its film entries, which stay bytes: enough to tell an
// unchanged run without making an entry of each film page. Views into the bytes it was made of.
struct DigestGlance {
  int64_t taken_ns = 0;
  uint32_t film_count = 0;
  std::string_view film_entries;  // as SiteDigestBytes wrote them
  std::vector<DigestWrittenPage> written;
  std::array<DigestOutcome, kDigestSectionCount> outcomes;
  std::string_view published;  // the published section's bytes, the last before the checksum
};

// The digest of the site at `root_folder`, or nullopt when there is none to use: missing,
// unreadable, truncated, damaged (its checksum), of another format, or with a header other than
// `expected`. Never throws.
std::optional<SiteDigest> ReadSiteDigest(const std::u16string& root_folder,
                                         const DigestHeader& expected, FileSystem& files) noexcept;

// Writes `digest` as the site's digest, as the placing record is written: a temporary file beside
// it, synced, then renamed over it; `digest.taken_ns` is kept as the run took it
// (TakeDigestStamp). Throws Error naming the file; the old digest is then removed
// (RemoveSiteDigest), so that no stale digest is left.
void WriteSiteDigest(const std::u16string& root_folder, SiteDigest& digest, FileSystem& files);

// One film entry as the second WriteSiteDigest takes it: views of what the run holds.
struct DigestFilmView {
  std::u16string_view name;
  FileStamp stamp;
  PageHash hash{};
  std::array<std::string_view, kDigestSectionCount> sections;
};

// WriteSiteDigest with the film entries film(0) to film(film_count - 1) in place of
// digest.films (which is left out), so that a run need not copy what it holds into a digest
// first. `film` is called on several threads at once, and more than once for an entry.
void WriteSiteDigest(const std::u16string& root_folder, SiteDigest& digest, size_t film_count,
                     const std::function<DigestFilmView(size_t)>& film, FileSystem& files);

// The digest's bytes as WriteSiteDigest writes them, and back: ParseSiteDigest gives nullopt for
// anything but the complete, undamaged bytes of a digest whose header is `expected`.
std::string SiteDigestBytes(const SiteDigest& digest);
std::optional<SiteDigest> ParseSiteDigest(std::string_view bytes,
                                          const DigestHeader& expected) noexcept;

// The bytes of the site's digest, or nullopt when there is none to use (as ReadSiteDigest), and
// their glance; ParseSiteDigest of the same bytes gives the whole digest. Never throw.
std::optional<std::string> ReadSiteDigestBytes(const std::u16string& root_folder,
                                               const DigestHeader& expected,
                                               FileSystem& files) noexcept;
std::optional<DigestGlance> GlanceAtSiteDigest(std::string_view bytes,
                                               const DigestHeader& expected) noexcept;

// The published section that `glance` views, taken apart; nullopt when the glance has none
// (never, for a glance that GlanceAtSiteDigest gave). Never throws.
std::optional<DigestPublished> TakePublished(const DigestGlance& glance) noexcept;

// `bytes`, the bytes of a digest that `glance` was made of, with `published` in place of its
// published section and the checksum made again: every other section stays byte for byte.
std::string WithPublished(std::string_view bytes, const DigestGlance& glance,
                          const DigestPublished& published);

// Puts `bytes` in place as the site's digest: a temporary file beside it, synced, then renamed
// over it. Throws Error naming the digest; the old digest then stays as it was.
void PlaceSiteDigestBytes(const std::u16string& root_folder, std::string_view bytes,
                          FileSystem& files);

// True iff the film entries of `glance` are, in their order, the pages name_of(1) to
// name_of(count) with stamps[1] to stamps[count], each the same by every field that `traits`
// lets count, and none racy. Makes no copy of an entry.
bool SameFilmPages(const DigestGlance& glance, int count,
                   const std::function<const std::u16string&(int)>& name_of,
                   const std::vector<FileStamp>& stamps, const VolumeTraits& traits);

// The stamp of the site's digest file, by which a reader that saves a digest without the site's
// lock tells that no run replaced the one it read; none when there is no file (or none to
// stamp). Never throws.
std::optional<FileStamp> SiteDigestFileStamp(const std::u16string& root_folder,
                                             FileSystem& files) noexcept;

// Removes the site's digest; none there is no failure. Never throws.
void RemoveSiteDigest(const std::u16string& root_folder, FileSystem& files) noexcept;

// True iff a page stamped `modified_ns` may have changed within the same time-stamp tick as the
// digest's taking, so that its stamp proves nothing.
bool IsRacy(int64_t modified_ns, int64_t taken_ns, const VolumeTraits& traits);

}  // namespace orvandex
