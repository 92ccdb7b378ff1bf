// The site that a run with the site's digest last left, and the changes made to it before the
// next run: what the tests of the commands and of check with the digest share, each against the
// oracle of a clean run without it. Each test gives its own film pages and the runs that made the
// digest.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalog/shape_hash.h"
#include "platform/codec.h"
#include "platform/file_stamp.h"
#include "store/content_hash.h"
#include "store/site_digest.h"
#include "test_support/chosen_stamp_files.h"
#include "test_support/file_times.h"
#include "test_support/temp_folder.h"

namespace orvandex::test_support {

inline constexpr int kDigestFilms = 20;
inline constexpr int64_t kSecond = 1000000000;
// The page whose rewrite falls within one time-stamp tick of the digest's taking: the newest.
inline constexpr int kRacyFilm = kDigestFilms - 1;

inline std::string DigestFilmName(int k) { return "p" + std::to_string(10 + k) + ".html"; }

// Film k's page: with another `variant` letter, other bytes of the same size.
using FilmBytesOf = std::string (*)(int k, char16_t variant);
inline constexpr char16_t kFirstVariant = u'а';
inline constexpr char16_t kOtherVariant = u'б';

// What a case works on: the site that the digest was written for, the files the command runs
// with, and where it runs.
struct DigestFixture {
  explicit DigestFixture(FilmBytesOf film_bytes) : film_bytes(film_bytes) {}

  FilmBytesOf film_bytes;
  TempFolder site;
  ChosenStampFiles files;
  std::unique_ptr<TempFolder> moved;  // the site copied elsewhere with its digest, when set
  int64_t base_ns = 0;                // the time of film 0; film k's is base_ns + 2k s

  const TempFolder& run_site() const { return moved ? *moved : site; }
  std::filesystem::path Page(int k) const { return site.path() / "files" / DigestFilmName(k); }
  int64_t TimeOf(int k) const { return base_ns + 2 * k * kSecond; }
  std::filesystem::path Digest() const {
    return site.path() / std::filesystem::path(Utf8(kSiteDigestName));
  }
  std::string DigestBytes() const { return site.Read(Utf8(kSiteDigestName)); }
  void WriteFilm(int k, char16_t variant) {
    site.Write("files/" + DigestFilmName(k), film_bytes(k, variant));
  }
};

// The film pages of the site before the digest is made: film k dated base + 2k s, an hour ago,
// on a step of every resolution tried. With a `tick`, the volume has that time-stamp resolution
// and no stable ids or change times, and the digest is taken within a tick of the newest page.
inline void WriteDigestSiteFilms(DigestFixture& f, std::chrono::nanoseconds tick) {
  f.site.MakeFolder("files");
  f.site.MakeFolder("indexes");
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  f.base_ns = (now - 3600 * kSecond) / (2 * kSecond) * (2 * kSecond);
  for (int k = 0; k < kDigestFilms; ++k) {
    f.WriteFilm(k, kFirstVariant);
    SetModifiedTime(f.Page(k), f.TimeOf(k));
  }
  if (tick.count() > 0) {
    f.files.traits = VolumeTraits{tick, false};
    f.files.taken_ns = f.TimeOf(kRacyFilm) + tick.count() / 2;
  }
}

// Copies every file of `from` into `to`, the digest left out unless `with_digest`.
inline void CopySite(const TempFolder& from, const TempFolder& to, bool with_digest) {
  namespace fs = std::filesystem;
  for (const auto& entry : fs::recursive_directory_iterator(from.path())) {
    const fs::path relative = fs::relative(entry.path(), from.path());
    if (entry.is_directory()) {
      fs::create_directories(to.path() / relative);
    } else if (with_digest || relative != fs::path(Utf8(kSiteDigestName))) {
      fs::copy_file(entry.path(), to.path() / relative, fs::copy_options::overwrite_existing);
    }
  }
}

// Replaces the digest's bytes by `bytes` (the checksum made anew when `checksum`).
inline void ReplaceDigest(const DigestFixture& f, std::string bytes, bool checksum) {
  if (checksum && bytes.size() >= 8) {
    const uint64_t sum = ContentHash(std::string_view(bytes).substr(0, bytes.size() - 8));
    for (int b = 0; b < 8; ++b) bytes[bytes.size() - 8 + b] = static_cast<char>(sum >> (8 * b));
  }
  std::filesystem::remove(f.Digest());
  f.site.Write(Utf8(kSiteDigestName), bytes);
}

// The first `count` pages rewritten with other bytes of the same size.
inline void EditFilms(DigestFixture& f, int count) {
  for (int k = 0; k < count; ++k) f.WriteFilm(k, kOtherVariant);
}

// A same-size rewrite of the newest page within the tick of the digest's taking, its time put
// back to what it was.
inline void RewriteWithinTheTick(DigestFixture& f) {
  f.WriteFilm(kRacyFilm, kOtherVariant);
  SetModifiedTime(f.Page(kRacyFilm), f.TimeOf(kRacyFilm));
}

// An export: every page written again with its own bytes, but for page `changed` (none when -1),
// which gets others of the same size; each dated a second after its last time.
inline void Export(DigestFixture& f, int changed) {
  for (int k = 0; k < kDigestFilms; ++k) {
    f.WriteFilm(k, k == changed ? kOtherVariant : kFirstVariant);
    SetModifiedTime(f.Page(k), f.TimeOf(k) + kSecond);
  }
}

// A change made to the site between two runs, and how many film pages the next run opens.
struct SiteChange {
  const char* name;
  std::function<void(DigestFixture&)> change;
  int read;
  // A volume of this time-stamp resolution whose ids and change times do not count; zero: the
  // volume's own traits. The digest of such a volume is taken within a tick of the newest page.
  std::chrono::nanoseconds tick{0};
  bool needs_stable_ids = false;  // the case can be told only by a file's id or change time
};

// The changes that the commands and check meet alike.
inline std::vector<SiteChange> CommonSiteChanges() {
  namespace fs = std::filesystem;
  using std::chrono::milliseconds;
  using std::chrono::nanoseconds;
  using std::chrono::seconds;
  return {
      {"Unchanged", [](DigestFixture&) {}, 0},
      {"TwelvePagesEdited", [](DigestFixture& f) { EditFilms(f, 12); }, 12},
      {"SameSizeRewriteWithinA1nsTick", RewriteWithinTheTick, 1, nanoseconds(1)},
      {"SameSizeRewriteWithinA10msTick", RewriteWithinTheTick, 1, milliseconds(10)},
      {"SameSizeRewriteWithinA2sTick", RewriteWithinTheTick, 1, seconds(2)},
      {"ChangedBodyUnderARestoredTime",
       [](DigestFixture& f) {
         f.WriteFilm(6, kOtherVariant);
         SetModifiedTime(f.Page(6), f.TimeOf(6));
       },
       1, nanoseconds(0), true},
      {"PageRenamedOverAnotherOfTheSameSizeAndTime",
       [](DigestFixture& f) {
         f.site.Write("files/new.tmp", f.film_bytes(12, kOtherVariant));
         SetModifiedTime(f.site.path() / "files/new.tmp", f.TimeOf(12));
         fs::rename(f.site.path() / "files/new.tmp", f.Page(12));
       },
       1, nanoseconds(0), true},
      {"Export", [](DigestFixture& f) { Export(f, -1); }, kDigestFilms},
      {"ExportWithOnePageChanged", [](DigestFixture& f) { Export(f, 7); }, kDigestFilms},
      {"TouchOnly", [](DigestFixture& f) { SetModifiedTime(f.Page(4), f.TimeOf(4) + kSecond); }, 1},
      {"CorruptDigest",
       [](DigestFixture& f) {
         std::string bytes = f.DigestBytes();
         bytes[bytes.size() / 2] ^= 0x20;
         ReplaceDigest(f, bytes, false);
       },
       kDigestFilms},
      {"TruncatedDigest",
       [](DigestFixture& f) {
         const std::string bytes = f.DigestBytes();
         ReplaceDigest(f, bytes.substr(0, bytes.size() / 2), false);
       },
       kDigestFilms},
      {"EmptyDigest", [](DigestFixture& f) { ReplaceDigest(f, "", false); }, kDigestFilms},
      {"DigestOfAnotherVersion",
       [](DigestFixture& f) {
         std::string bytes = f.DigestBytes();
         const size_t at = bytes.find(ShapeProgramVersion());
         ASSERT_NE(at, std::string::npos);
         bytes[at] = bytes[at] == '9' ? '8' : '9';
         ReplaceDigest(f, bytes, true);
       },
       kDigestFilms},
      {"MovedRoot",
       [](DigestFixture& f) {
         f.moved = std::make_unique<TempFolder>();
         CopySite(f.site, *f.moved, true);
       },
       kDigestFilms},
  };
}

}  // namespace orvandex::test_support
