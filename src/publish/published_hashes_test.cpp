/*
 * These tests publish small throwaway sites through PublishedHashes and check which files a later
 * publish opens again and what it leaves in the digest. A publish builds PublishedHashes first,
 * hands it to ReadLocalSite, and calls Save last; the helpers keep that order, since Save compares
 * the digest's stamp with the one taken at construction. ChosenStampFiles sets the volume's traits
 * and the moment of the listing, so that no case depends on the real clock or disk. A log of file
 * system calls shows what was read, and a read without any digest gives the manifest to compare
 * with.
 */
#include "publish/published_hashes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "catalog/digest_header.h"
#include "catalog/folder_scan.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/collator.h"
#include "publish/local_site.h"
#include "store/binary_fields.h"
#include "store/content_hash.h"
#include "store/sha256.h"
#include "test_support/call_log_file_system.h"
#include "test_support/chosen_stamp_files.h"
#include "test_support/file_times.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

namespace fs = std::filesystem;
using test_support::CallLogFileSystem;
using test_support::ChosenStampFiles;
using test_support::TempFolder;
using Fault = test_support::FaultyFileSystem::Fault;

constexpr int64_t kSecond = 1'000'000'000;
// The site's files get modification times a second apart from this moment on, in this order.
constexpr int64_t kFirstTime = 1'700'000'000 * kSecond;
// Listed in the order in which the site's listing gives them: the saving test builds its expected
// section by walking this array and compares it entry by entry.
const char* const kFiles[] = {".htaccess", "files/a.html", "files/b.html", "index.html",
                              "pictures/p.png"};
constexpr int kPageB = 2;  // the index of files/b.html in kFiles

// At 1 ns with the flag set, a rewrite that keeps size and modification time still shows in the
// stamp.
const VolumeTraits kExact{std::chrono::nanoseconds(1), true};
// Here the case that changes a file also changes its size, because fewer stamp fields count with
// the flag off.
const VolumeTraits kFat{std::chrono::seconds(2), false};

// TimeOf(2), for example, is two seconds after kFirstTime, the time of files/b.html. Larger
// arguments such as TimeOf(10) serve as listing moments later than every file.
int64_t TimeOf(int k) { return kFirstTime + k * kSecond; }

// Times are set after all the writing, as a write would move them again. The three pages under
// files/ and their replacements are built around equal sizes: "other page" and "third page" are
// both 10 bytes.
void MakeSite(const TempFolder& site) {
  site.Write(".htaccess", "deny");
  site.Write("files/a.html", "first page");
  site.Write("files/b.html", "other page");
  site.Write("index.html", "home");
  site.Write("pictures/p.png", "png");
  for (int k = 0; k < 5; ++k) test_support::SetModifiedTime(site.path() / kFiles[k], TimeOf(k));
}

// Rewrites `relative` with `bytes` and puts its modification time back, as an archive
// unpacked over it or "touch -r" would.
void RewriteKeepingTime(const TempFolder& site, const std::string& relative,
                        const std::string& bytes) {
  // Taken before the write, which replaces it.
  const int64_t time = test_support::ModifiedTime(site.path() / relative);
  site.Write(relative, bytes);
  test_support::SetModifiedTime(site.path() / relative, time);
}

// What one publish gave: the site with its hashes, and the evidence of which files it had to open
// for them.
struct Reading {
  LocalSite site;
  std::set<std::string> read;  // the site's files that were opened
};

// The site read as a publish reads it, with the digest, and (when `save`) the hashes kept.
Reading ReadAsPublish(const TempFolder& site, FileSystem& inner, bool save = true) {
  // The log wraps `inner`, so both the digest's reading and the site's pass through it; the
  // digest's own files are filtered out below by their name.
  CallLogFileSystem files(site.root(), inner);
  const Env env{files, DefaultCollator(), Clock::Default()};
  PublishedHashes known(site.root(), env);
  Reading reading;
  reading.site = ReadLocalSite(site.root(), files, {}, &known);
  if (save) known.Save(reading.site);
  for (const std::string& line : files.log()) {
    if (line.starts_with("read ") && line.find(".orvandex") == std::string::npos) {
      reading.read.insert(line.substr(5));
    }
  }
  return reading;
}

// The oracle: the manifest of a read that knows no digest.
void ExpectAsWithoutDigest(const TempFolder& site, const LocalSite& local) {
  // Plain lines of path, size and hash, so that a mismatch prints readably.
  const auto entries = [](const Manifest& manifest) {
    std::vector<std::string> lines;
    for (const auto& [path, file] : manifest) {
      lines.push_back(path + " " + std::to_string(file.size) + " " + file.sha256);
    }
    return lines;
  };
  EXPECT_EQ(entries(ManifestOf(local)),
            entries(ManifestOf(ReadLocalSite(site.root(), FileSystem::Default(), {}))));
}

std::set<std::string> AllFiles() {
  return std::set<std::string>(std::begin(kFiles), std::end(kFiles));
}

// The digest's bytes with the checksum made again after `change`.
void ChangeDigest(const TempFolder& site, const std::function<void(std::string&)>& change) {
  // The last 8 bytes are the checksum of all before them. Remaking it lets the changed body pass
  // the checksum, so that a refusal must come from another check. A digest has to exist already.
  const std::string bytes = site.Read(Utf8(kSiteDigestName));
  std::string body = bytes.substr(0, bytes.size() - 8);
  change(body);
  BinaryWriter out;
  out.Raw(body);
  out.U64(ContentHash(body));
  site.Write(Utf8(kSiteDigestName), out.bytes());
}

// Each case publishes a fresh site, changes it, and publishes again; `read` is what the second
// publish must open.
TEST(PublishedHashesTest, OnlyFilesWhoseStampsProveNothingAreReadAgain) {
  struct Case {
    const char* what;
    VolumeTraits traits;
    // The moment the first publish's listing stands for, after the time of files/b.html.
    int64_t taken_after_b;
    std::function<void(const TempFolder&)> change;
    std::set<std::string> read;
  };
  const auto nothing = [](const TempFolder&) {};
  // With a taking 100 s after files/b.html no kept stamp is racy, as the newest file is only 2 s
  // after it. At 1 ns and a taking at TimeOf(2), the files at 2, 3 and 4 are racy and those at 0
  // and 1 are kept. At 2 s and a taking at TimeOf(3), the file at TimeOf(1) is exactly 2 s older
  // and still kept.
  const Case cases[] = {
      {"nothing changed", kExact, 100 * kSecond, nothing, {}},
      {"nothing changed, on a volume of 2 s stamps", kFat, 100 * kSecond, nothing, {}},
      {"a page of the same size, its time put back",
       kExact,
       100 * kSecond,
       [](const TempFolder& site) { RewriteKeepingTime(site, "files/b.html", "third page"); },
       {"files/b.html"}},
      {"a picture in a sub-folder, its time put back",
       kExact,
       100 * kSecond,
       [](const TempFolder& site) { RewriteKeepingTime(site, "pictures/p.png", "PNG"); },
       {"pictures/p.png"}},
      {"a hidden file, its time put back",
       kExact,
       100 * kSecond,
       [](const TempFolder& site) { RewriteKeepingTime(site, ".htaccess", "DENY"); },
       {".htaccess"}},
      {"a page renamed over another of the same size and time",
       kExact,
       100 * kSecond,
       [](const TempFolder& site) {
         // Size, path and time all match the old page, so only another field of the stamp can tell
         // them apart.
         site.Write("c.html", "third page");
         test_support::SetModifiedTime(site.path() / "c.html", TimeOf(kPageB));
         fs::rename(site.path() / "c.html", site.path() / "files/b.html");
       },
       {"files/b.html"}},
      {"a page that grew",
       kFat,
       100 * kSecond,
       [](const TempFolder& site) { RewriteKeepingTime(site, "files/a.html", "first page!"); },
       {"files/a.html"}},
      {"a new file",
       kExact,
       100 * kSecond,
       [](const TempFolder& site) { site.Write("pictures/q.png", "new"); },
       {"pictures/q.png"}},
      {"stamps as late as the taking, at 1 ns",
       kExact,
       0,
       nothing,
       {"files/b.html", "index.html", "pictures/p.png"}},
      {"stamps within 2 s of the taking",
       kFat,
       kSecond,
       nothing,
       {"files/b.html", "index.html", "pictures/p.png"}},
      {"a damaged digest", kExact, 100 * kSecond,
       [](const TempFolder& site) {
         // One flipped bit under an unchanged checksum makes the whole digest unusable, so every
         // file is read, not one.
         std::string bytes = site.Read(Utf8(kSiteDigestName));
         bytes[bytes.size() / 2] ^= 0x10;
         site.Write(Utf8(kSiteDigestName), bytes);
       },
       AllFiles()},
      {"a digest of the format before", kExact, 100 * kSecond,
       [](const TempFolder& site) { ChangeDigest(site, [](std::string& b) { b[8] = 2; }); },
       AllFiles()},
      {"no digest", kExact, 100 * kSecond,
       [](const TempFolder& site) { fs::remove(site.path() / Utf8(kSiteDigestName)); }, AllFiles()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder site;
    MakeSite(site);
    ChosenStampFiles files;
    files.traits = c.traits;
    files.taken_ns = TimeOf(kPageB) + c.taken_after_b;
    EXPECT_EQ(ReadAsPublish(site, files).read, AllFiles());
    c.change(site);
    // Whether a kept stamp is racy depends on the first publish's moment, stored in the digest,
    // not on this one.
    files.taken_ns = TimeOf(kPageB) + 200 * kSecond;
    const Reading again = ReadAsPublish(site, files);
    EXPECT_EQ(again.read, c.read);
    // The publish's own count must agree with the log.
    EXPECT_EQ(again.site.read_count, c.read.size());
    ExpectAsWithoutDigest(site, again.site);
  }
}

// The publish keeps every section of the digest but its own byte for byte, and where there was
// no digest it writes one that knows no film page.
TEST(PublishedHashesTest, SavingReplacesOnlyThePublishedSection) {
  for (const bool writer_digest : {true, false}) {
    SCOPED_TRACE(writer_digest ? "over a writing run's digest" : "with no digest");
    TempFolder site;
    MakeSite(site);
    ChosenStampFiles files;
    files.traits = kExact;
    files.taken_ns = TimeOf(10);
    const Env env{files, DefaultCollator(), Clock::Default()};
    SiteDigest before;
    // Must equal the header PublishedHashes makes for itself, or the digest would count as
    // unusable and its other sections would be lost.
    before.header =
        SiteDigestHeader(site.root(), env, files.TraitsOfVolume(FilmFolder(site.root())));
    if (writer_digest) {
      before.taken_ns = 77;
      before.films.push_back({u"a.html", {10, 1, 2, 3, 0, 4}, {5, 6}, {"i", "s", "c"}});
      before.written.push_back({u"index.html", {4, 7, 8, 9, 0, 4}, 0x42});
      before.outcomes[0] = {0x99, 1, "summary"};
      // A file the site does not have: it must vanish, which shows that the section is replaced
      // and not merged.
      before.published = {1, {{"gone.html", {1, 2, 3, 4, 0, 5}, {}}}};
      WriteSiteDigest(site.root(), before, files);
    }
    files.taken_ns = TimeOf(20);
    ReadAsPublish(site, files);

    const std::optional<SiteDigest> after = ReadSiteDigest(site.root(), before.header, files);
    ASSERT_TRUE(after);
    SiteDigest expected = before;
    expected.published.taken_ns = TimeOf(20);
    expected.published.files.clear();
    for (const char* path : kFiles) {
      const FileStamp stamp = FileSystem::Default().StampOf(site.root() + Utf16(path));
      expected.published.files.push_back({path, stamp, Sha256Of(site.Read(path))});
    }
    EXPECT_EQ(*after, expected);
  }
}

// A digest written after the publish read it (a writing run's) stays as it is; and a digest
// that cannot be written is no failure of the publish, and leaves the old one.
TEST(PublishedHashesTest, DigestIsLeftAloneWhenItChangedOrCannotBeWritten) {
  struct Case {
    const char* what;
    bool digest_first;           // a digest is there when the publish begins
    bool replaced;               // another one is put in place while the publish reads
    Fault fault = Fault::kNone;  // on the digest's files, while the publish reads and saves
  };
  const Case cases[] = {
      {"replaced meanwhile", true, true},
      {"come meanwhile", false, true},
      {"its temporary file not created", true, false, Fault::kCreate},
      {"not written", true, false, Fault::kWrite},
      {"not put in place", true, false, Fault::kPlace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder site;
    MakeSite(site);
    ChosenStampFiles plain;
    plain.traits = kExact;
    plain.taken_ns = TimeOf(10);
    if (c.digest_first) ReadAsPublish(site, plain);
    ChosenStampFiles files(c.fault, std::u16string(kSiteDigestName));
    files.traits = kExact;
    // Another moment than the first publish's, so a digest that was written after all would differ
    // in its bytes.
    files.taken_ns = TimeOf(20);
    const Env env{files, DefaultCollator(), Clock::Default()};
    PublishedHashes known(site.root(), env);
    const LocalSite local = ReadLocalSite(site.root(), files, {}, &known);
    if (c.replaced) {
      SiteDigest other;
      // Sets this digest's bytes apart from what Save would write.
      other.header.program_version = "a writing run's";
      PlaceSiteDigestBytes(site.root(), SiteDigestBytes(other), FileSystem::Default());
    }
    // Taken after any replacement and just before Save, so it holds exactly what Save must leave.
    const std::string kept =
        site.Exists(Utf8(kSiteDigestName)) ? site.Read(Utf8(kSiteDigestName)) : "";
    known.Save(local);
    ExpectAsWithoutDigest(site, local);
    EXPECT_EQ(site.Read(Utf8(kSiteDigestName)), kept);
    // A failed save must not leave its temporary file beside the digest.
    for (const fs::directory_entry& entry : fs::directory_iterator(site.path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(!name.starts_with(".orvandex") || name == Utf8(kSiteDigestName)) << name;
    }
  }
}

}  // namespace
}  // namespace orvandex
