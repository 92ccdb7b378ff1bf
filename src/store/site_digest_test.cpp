#include "store/site_digest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/codec.h"
#include "platform/error.h"
#include "store/binary_fields.h"
#include "store/content_hash.h"
#include "store/leftover_temp_files.h"
#include "test_support/faulty_file_system.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::FaultyFileSystem;
using test_support::TempFolder;
using Fault = FaultyFileSystem::Fault;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// The digest's bytes without their checksum, changed by `change`, with the checksum made again:
// bytes that only the reader's own checks can refuse.
template <typename Change>
std::string Rechecked(const std::string& bytes, Change change) {
  std::string body = bytes.substr(0, bytes.size() - 8);
  change(body);
  BinaryWriter out;
  out.Raw(body);
  out.U64(ContentHash(body));
  return std::move(out.bytes());
}

class SiteDigestTest : public ::testing::Test {
 protected:
  DigestHeader Header() const {
    DigestHeader header;
    header.program_version = "1.4.0";
    header.shape_hash = {0x0123456789ABCDEF, 0xFEDCBA9876543210};
    header.root_folder = temp_.root();
    header.root_volume = 0x801;
    header.root_id = 4242;
    return header;
  }

  // A small digest with every kind of entry: sections empty and not (with a zero byte), a name
  // beyond Latin-1, written pages.
  SiteDigest Digest() const {
    SiteDigest digest;
    digest.header = Header();
    digest.taken_ns = 1'700'000'000'123'456'789;
    DigestFilmPage film;
    film.name = u"Фильм 1.html";
    film.stamp = {1234, 1'699'999'999'000'000'001, 1'699'999'999'000'000'002, 77, 0, 0x801};
    film.hash = {1, 2};
    film.sections = {std::string("idx\0x", 5), "", "check"};
    digest.films.push_back(film);
    DigestFilmPage unread;
    unread.name = u"2.html";
    unread.stamp = {0, -5, 0, 78, 9, 0x801};
    digest.films.push_back(unread);
    digest.written.push_back({u"index.html", {10, 3, 4, 90, 0, 0x801}, 0xAB});
    digest.written.push_back({u"indexes/0_1.html", {11, 5, 6, 91, 0, 0x801}, 0xCD});
    digest.outcomes[static_cast<size_t>(DigestSection::kSearch)] = {0x5A5A, 1, "summary"};
    digest.published.taken_ns = 1'700'000'000'987'654'321;
    Sha256::Digest sha256{};
    for (size_t k = 0; k < sha256.size(); ++k) sha256[k] = static_cast<uint8_t>(k * 37);
    digest.published.files.push_back({"files/Фильм 1.html", film.stamp, sha256});
    digest.published.files.push_back({".htaccess", {3, 7, 8, 92, 0, 0x801}, {}});
    return digest;
  }

  std::u16string DigestPath() const { return temp_.root() + std::u16string(kSiteDigestName); }

  std::optional<SiteDigest> Read(const DigestHeader& expected) {
    return ReadSiteDigest(temp_.root(), expected, files_);
  }

  TempFolder temp_;
  FileSystem& files_ = FileSystem::Default();
};

TEST_F(SiteDigestTest, ReadsBackWhatWasWritten) {
  SiteDigest digest = Digest();
  WriteSiteDigest(temp_.root(), digest, files_);
  EXPECT_EQ(Read(Header()), digest);
  // An empty one too, and a second write over the first.
  SiteDigest empty;
  empty.header = Header();
  WriteSiteDigest(temp_.root(), empty, files_);
  EXPECT_EQ(Read(Header()), empty);
  EXPECT_EQ(CountLeftoverTempFiles(files_, {temp_.root()}), 0u);
}

TEST_F(SiteDigestTest, BytesAreParsedBackAsTheyWere) {
  const SiteDigest digest = Digest();
  EXPECT_EQ(ParseSiteDigest(SiteDigestBytes(digest), Header()), digest);
}

TEST_F(SiteDigestTest, AGlanceTellsTheSameFilmPagesWithoutTakingThemApart) {
  const SiteDigest digest = Digest();
  const std::string bytes = SiteDigestBytes(digest);
  const std::optional<DigestGlance> glance = GlanceAtSiteDigest(bytes, Header());
  ASSERT_TRUE(glance);
  EXPECT_EQ(glance->taken_ns, digest.taken_ns);
  EXPECT_EQ(glance->written, digest.written);
  EXPECT_EQ(glance->outcomes, digest.outcomes);
  EXPECT_EQ(TakePublished(*glance), digest.published);
  EXPECT_FALSE(GlanceAtSiteDigest(bytes.substr(0, bytes.size() - 1), Header()));

  const VolumeTraits exact{std::chrono::nanoseconds(1), true};
  const FileStamp first = digest.films[0].stamp;
  const FileStamp second = digest.films[1].stamp;
  FileStamp touched = first;
  touched.changed_ns += 1;
  FileStamp racy = first;
  racy.modified_ns = digest.taken_ns;
  struct Case {
    const char* what;
    std::vector<std::u16string> names;
    std::vector<FileStamp> stamps;  // by row, index 0 unused
    VolumeTraits traits;
    bool same;
  };
  const Case cases[] = {
      {"the same", {u"Фильм 1.html", u"2.html"}, {{}, first, second}, exact, true},
      {"another order", {u"2.html", u"Фильм 1.html"}, {{}, second, first}, exact, false},
      {"another name", {u"Фильм 2.html", u"2.html"}, {{}, first, second}, exact, false},
      {"one page fewer", {u"Фильм 1.html"}, {{}, first}, exact, false},
      {"a change time", {u"Фильм 1.html", u"2.html"}, {{}, touched, second}, exact, false},
      {"a change time where it does not count",
       {u"Фильм 1.html", u"2.html"},
       {{}, touched, second},
       {std::chrono::nanoseconds(1), false},
       true},
  };
  for (const Case& c : cases) {
    const auto name_of = [&](int i) -> const std::u16string& { return c.names[i - 1]; };
    EXPECT_EQ(SameFilmPages(*glance, static_cast<int>(c.names.size()), name_of, c.stamps, c.traits),
              c.same)
        << c.what;
  }
  // A page stamped as late as the taking is racy: its stamp proves nothing.
  SiteDigest late = digest;
  late.films[0].stamp = racy;
  const std::string late_bytes = SiteDigestBytes(late);
  const std::optional<DigestGlance> late_glance = GlanceAtSiteDigest(late_bytes, Header());
  ASSERT_TRUE(late_glance);
  const std::vector<std::u16string> names = {u"Фильм 1.html", u"2.html"};
  EXPECT_FALSE(SameFilmPages(
      *late_glance, 2, [&](int i) -> const std::u16string& { return names[i - 1]; },
      {{}, racy, second}, exact));
}

TEST_F(SiteDigestTest, EveryOtherFileOrHeaderIsNoDigest) {
  const std::string good = SiteDigestBytes(Digest());
  const auto header_with = [&](auto change) {
    DigestHeader header = Header();
    change(header);
    return header;
  };
  // Bytes that claim more than they hold, with a checksum that matches them.
  const auto claiming = [&](uint32_t films, uint32_t name_units) {
    BinaryWriter out;
    SiteDigest empty_digest;
    empty_digest.header = Header();
    const std::string empty = SiteDigestBytes(empty_digest);
    // Up to the count of films: the counts, the empty outcomes, the empty published section
    // (its time and count) and the checksum follow it.
    out.Raw(empty.substr(0, empty.size() - 16 - kDigestSectionCount * 16 - 12));
    out.U32(films);
    out.U32(name_units);
    out.Raw(std::string(200, '\0'));  // enough for the count of one film, not for the name
    return Rechecked(out.bytes() + std::string(8, '\0'), [](std::string&) {});
  };
  struct Case {
    const char* what;
    std::optional<std::string> bytes;  // none: no file
    DigestHeader expected;
  };
  const Case cases[] = {
      {"missing", std::nullopt, Header()},
      {"empty", "", Header()},
      {"shorter than a checksum", good.substr(0, 7), Header()},
      {"another magic", Rechecked(good, [](std::string& b) { b[0] = 'X'; }), Header()},
      {"another format", Rechecked(good, [](std::string& b) { b[8] = 1; }), Header()},
      {"the format before published files were kept",
       Rechecked(good, [](std::string& b) { b[8] = 2; }), Header()},
      {"a published hash that is no SHA-256",
       Rechecked(good,
                 [](std::string& b) {
                   // The last published file's hash, at the end (its length, then its 32
                   // bytes), one byte shorter.
                   b.pop_back();
                   b[b.size() - 35] = 31;
                 }),
       Header()},
      {"bytes over after the written pages", Rechecked(good, [](std::string& b) { b += 'x'; }),
       Header()},
      {"another program version", good,
       header_with([](DigestHeader& h) { h.program_version = "1.4.1"; })},
      {"another shape hash (low half)", good,
       header_with([](DigestHeader& h) { h.shape_hash[0] ^= 1; })},
      {"another shape hash (high half)", good,
       header_with([](DigestHeader& h) { h.shape_hash[1] ^= 1; })},
      {"another root folder", good,
       header_with([](DigestHeader& h) { h.root_folder += u"moved/"; })},
      {"another root volume", good, header_with([](DigestHeader& h) { h.root_volume += 1; })},
      {"another root id", good, header_with([](DigestHeader& h) { h.root_id += 1; })},
      {"more films than the bytes hold", claiming(0xFFFFFFFF, 0), Header()},
      {"a name longer than the bytes hold", claiming(1, 0x7FFFFFFF), Header()},
  };
  for (const Case& c : cases) {
    files_.Remove(DigestPath());
    if (c.bytes) temp_.Write(Utf8(kSiteDigestName), *c.bytes);
    EXPECT_EQ(Read(c.expected), std::nullopt) << c.what;
  }
}

// A publish replaces its own section and keeps every other one byte for byte.
TEST_F(SiteDigestTest, PublishedSectionIsReplacedAndTheRestKept) {
  const SiteDigest digest = Digest();
  const std::string bytes = SiteDigestBytes(digest);
  const std::optional<DigestGlance> glance = GlanceAtSiteDigest(bytes, Header());
  ASSERT_TRUE(glance);
  struct Case {
    const char* what;
    DigestPublished published;
  };
  const Case cases[] = {
      {"none", {}},
      {"the same", digest.published},
      {"another", {42, {{"index.html", {5, 6, 7, 8, 0, 0x801}, {}}}}},
  };
  for (const Case& c : cases) {
    SiteDigest expected = digest;
    expected.published = c.published;
    EXPECT_EQ(WithPublished(bytes, *glance, c.published), SiteDigestBytes(expected)) << c.what;
  }
}

// A failed placing leaves the old digest as it was, and no temporary file.
TEST_F(SiteDigestTest, BytesThatCannotBePlacedLeaveTheOldDigest) {
  SiteDigest old_digest = Digest();
  WriteSiteDigest(temp_.root(), old_digest, files_);
  for (const Fault fault : {Fault::kCreate, Fault::kWrite, Fault::kSync, Fault::kPlace}) {
    FaultyFileSystem faulty(fault, std::u16string(kSiteDigestName));
    SiteDigest other;
    other.header = Header();
    try {
      PlaceSiteDigestBytes(temp_.root(), SiteDigestBytes(other), faulty);
      ADD_FAILURE() << static_cast<int>(fault) << ": no error";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()).rfind(Utf8(DigestPath()), 0), 0u) << error.what();
    }
    EXPECT_EQ(Read(Header()), old_digest) << static_cast<int>(fault);
    EXPECT_EQ(CountLeftoverTempFiles(files_, {temp_.root()}), 0u) << static_cast<int>(fault);
  }
  SiteDigest other;
  other.header = Header();
  PlaceSiteDigestBytes(temp_.root(), SiteDigestBytes(other), files_);
  EXPECT_EQ(Read(Header()), other);
}

TEST_F(SiteDigestTest, FolderWhereTheDigestGoesIsNoDigest) {
  temp_.MakeFolder(Utf8(kSiteDigestName));
  EXPECT_EQ(Read(Header()), std::nullopt);
}

TEST_F(SiteDigestTest, DigestCutShortAnywhereIsNoDigest) {
  const std::string bytes = SiteDigestBytes(Digest());
  for (size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_EQ(ParseSiteDigest(bytes.substr(0, size), Header()), std::nullopt) << size;
  }
}

TEST_F(SiteDigestTest, DigestWithAnyByteChangedIsNoDigest) {
  const std::string bytes = SiteDigestBytes(Digest());
  for (size_t at = 0; at < bytes.size(); ++at) {
    for (const int bit : {0x01, 0x80}) {
      std::string changed = bytes;
      changed[at] = static_cast<char>(changed[at] ^ bit);
      EXPECT_EQ(ParseSiteDigest(changed, Header()), std::nullopt) << "byte " << at;
    }
  }
}

// A digest that fails anywhere on its way to the disk leaves neither a digest (the old one goes
// too) nor a temporary file, and the error names the digest.
TEST_F(SiteDigestTest, WriteThatFailsLeavesNoDigestAndNoTemporaryFile) {
  struct Case {
    const char* what;
    Fault fault;
    int nth;  // the n-th call of its kind; 0: the first call on the digest's own file
  };
  const Case cases[] = {
      {"creating the temporary file", Fault::kCreate, 0},
      {"writing it", Fault::kWrite, 0},
      {"syncing it", Fault::kSync, 0},
      {"putting it in place", Fault::kPlace, 0},
      {"syncing the folder", Fault::kSync, 2},
  };
  for (const Case& c : cases) {
    SiteDigest old_digest = Digest();
    WriteSiteDigest(temp_.root(), old_digest, files_);
    FaultyFileSystem faulty(c.nth == 0 ? c.fault : Fault::kNone, std::u16string(kSiteDigestName));
    if (c.nth > 0) faulty.FailFrom(c.fault, c.nth);
    SiteDigest digest = Digest();
    digest.films.pop_back();
    try {
      WriteSiteDigest(temp_.root(), digest, faulty);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()).rfind(Utf8(DigestPath()), 0), 0u)
          << c.what << ": " << error.what();
    }
    EXPECT_TRUE(faulty.fired()) << c.what;
    EXPECT_FALSE(files_.Exists(DigestPath())) << c.what;
    EXPECT_EQ(CountLeftoverTempFiles(files_, {temp_.root()}), 0u) << c.what;
  }
}

// A run killed while it writes the digest leaves its temporary file, which the next writing
// run's clean-up of leftovers removes like any other.
TEST_F(SiteDigestTest, TemporaryFileOfAKilledWriteIsALeftover) {
  // Nothing is tidied after the failure, as after a kill.
  class KilledBeforePlacing : public FaultyFileSystem {
   public:
    KilledBeforePlacing() : FaultyFileSystem(Fault::kPlace, std::u16string(kSiteDigestName)) {}
    void TryRemove(const std::u16string&) noexcept override {}
  } killed;
  SiteDigest digest = Digest();
  EXPECT_THROW(WriteSiteDigest(temp_.root(), digest, killed), Error);
  ASSERT_EQ(CountLeftoverTempFiles(files_, {temp_.root()}), 1u);
  RemoveLeftoverTempFiles(files_, {temp_.root()});
  EXPECT_EQ(temp_.Snapshot(), "");
}

// The taken time is the run's (taken once the film folder was listed), not the write's.
TEST_F(SiteDigestTest, TakenTimeIsKeptAsGiven) {
  SiteDigest digest = Digest();
  digest.taken_ns = 1'600'000'000'000'000'001;
  WriteSiteDigest(temp_.root(), digest, files_);
  EXPECT_EQ(digest.taken_ns, 1'600'000'000'000'000'001);
  ASSERT_TRUE(Read(Header()));
  EXPECT_EQ(Read(Header())->taken_ns, 1'600'000'000'000'000'001);
}

TEST_F(SiteDigestTest, RemovingTakesTheDigestAwayAndNoneIsNoFailure) {
  SiteDigest digest = Digest();
  WriteSiteDigest(temp_.root(), digest, files_);
  RemoveSiteDigest(temp_.root(), files_);
  EXPECT_FALSE(files_.Exists(DigestPath()));
  RemoveSiteDigest(temp_.root(), files_);
  RemoveSiteDigest(temp_.root() + u"missing/", files_);
}

TEST(IsRacyTest, PageModifiedWithinOneTickOfTheTakingIsRacy) {
  constexpr int64_t kTaken = 1'700'000'000'000'000'000;
  for (const nanoseconds resolution : {nanoseconds(1), nanoseconds(100), nanoseconds(seconds(2))}) {
    const VolumeTraits traits{resolution, true};
    const int64_t tick = resolution.count();
    struct Case {
      int64_t modified;
      bool racy;
    };
    const Case cases[] = {
        {kTaken - 10 * tick, false},
        {kTaken - tick, false},     // a whole tick before: its stamp would show a later change
        {kTaken - tick + 1, true},  // within the tick before the taking
        {kTaken, true},             // in the same tick
        {kTaken + 1, true},         // after the taking
        {kTaken + 10 * tick, true},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(IsRacy(c.modified, kTaken, traits), c.racy)
          << "modified " << c.modified - kTaken << " ns from the taking at " << tick << " ns";
    }
  }
}

TEST(IsRacyTest, StampsAtTheEndsOfTheirRangeDoNotOverflow) {
  constexpr int64_t kLeast = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
  const VolumeTraits fat{seconds(2), false};
  EXPECT_TRUE(IsRacy(kMost, kLeast, fat));
  EXPECT_FALSE(IsRacy(kLeast, kMost, fat));
  EXPECT_TRUE(IsRacy(kMost, kMost, fat));
  EXPECT_TRUE(IsRacy(kLeast, kLeast, fat));
}

}  // namespace
}  // namespace orvandex
