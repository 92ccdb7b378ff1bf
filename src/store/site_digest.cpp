#include "store/site_digest.h"

#include <algorithm>
#include <memory>

#include "platform/codec.h"
#include "platform/error.h"
#include "platform/parallel.h"
#include "platform/run_threads.h"
#include "store/binary_fields.h"
#include "store/whole_file.h"

namespace orvandex {

namespace {

// The digest's file begins with these bytes and the number of its form; a digest of another
// form is no digest. The number goes up with any change of what follows.
constexpr std::string_view kMagic = "ORVSTATE";
constexpr uint32_t kFormat = 3;

// The checksum at the end: ContentHash of every byte before it.
constexpr size_t kChecksumBytes = 8;

// The fewest bytes that an entry can take (empty names and sections), by which a count is held
// to what the bytes left can hold.
constexpr size_t kStampBytes = 6 * 8;
constexpr size_t kLeastFilmBytes = 4 + kStampBytes + 2 * 8 + kDigestSectionCount * 4;
constexpr size_t kLeastWrittenBytes = 4 + kStampBytes + 8;
constexpr size_t kHashBytes = 2 * 8;
constexpr size_t kLeastPublishedBytes = 4 + kStampBytes + 4 + sizeof(Sha256::Digest);

// The film entries are written in pieces of at least this many, one piece a thread.
constexpr size_t kLeastFilmsPerPiece = 4096;

// A digest is read whole; no site's digest comes near this (a few hundred bytes a page).
constexpr size_t kLargestDigest = 512 * 1024 * 1024;

constexpr std::string_view kTooLarge = ": the digest is too large";

// The digest is read in pieces of this size, and written in larger ones.
constexpr size_t kReadPiece = 1024 * 1024;
constexpr size_t kWritePiece = 1024 * 1024;

std::u16string DigestPath(const std::u16string& root_folder) {
  return root_folder + std::u16string(kSiteDigestName);
}

// The digest's bytes up to the taken time: the same for every digest of one site and build.
void PutHeader(BinaryWriter& out, const DigestHeader& header) {
  out.Raw(kMagic);
  out.U32(kFormat);
  out.Bytes(header.program_version);
  out.U64(header.shape_hash[0]);
  out.U64(header.shape_hash[1]);
  out.Text16(header.root_folder);
  out.U64(header.root_volume);
  out.U64(header.root_id);
}

void PutStamp(BinaryWriter& out, const FileStamp& stamp) {
  out.U64(stamp.size);
  out.I64(stamp.modified_ns);
  out.I64(stamp.changed_ns);
  out.U64(stamp.file_id);
  out.U64(stamp.file_id_high);
  out.U64(stamp.volume);
}

FileStamp TakeStamp(BinaryReader& in) {
  FileStamp stamp;
  stamp.size = in.U64();
  stamp.modified_ns = in.I64();
  stamp.changed_ns = in.I64();
  stamp.file_id = in.U64();
  stamp.file_id_high = in.U64();
  stamp.volume = in.U64();
  return stamp;
}

DigestFilmPage TakeFilmPage(BinaryReader& in) {
  DigestFilmPage page;
  page.name = in.Text16();
  page.stamp = TakeStamp(in);
  page.hash[0] = in.U64();
  page.hash[1] = in.U64();
  for (std::string& section : page.sections) section = in.Bytes();
  return page;
}

DigestWrittenPage TakeWrittenPage(BinaryReader& in) {
  DigestWrittenPage page;
  page.target = in.Text16();
  page.stamp = TakeStamp(in);
  page.hash = in.U64();
  return page;
}

// One published file, or none (and the reader fails) when its hash is not a SHA-256.
DigestPublishedFile TakePublishedFile(BinaryReader& in) {
  DigestPublishedFile file;
  file.path = in.Bytes();
  file.stamp = TakeStamp(in);
  const std::string_view sha256 = in.BytesView();
  if (sha256.size() != file.sha256.size()) {
    in.Skip(in.left() + 1);
    return file;
  }
  std::copy(sha256.begin(), sha256.end(), file.sha256.begin());
  return file;
}

// The published section, taken apart into `published` when it is not null, or walked.
void TakePublishedSection(BinaryReader& in, DigestPublished* published) {
  DigestPublished walked;
  DigestPublished& out = published ? *published : walked;
  out.taken_ns = in.I64();
  const uint32_t count = in.Count(kLeastPublishedBytes);
  if (published) out.files.reserve(count);
  for (uint32_t k = 0; k < count && in.ok(); ++k) {
    DigestPublishedFile file = TakePublishedFile(in);
    if (published) out.files.push_back(std::move(file));
  }
}

void PutPublished(BinaryWriter& out, const DigestPublished& published) {
  out.I64(published.taken_ns);
  out.U32(static_cast<uint32_t>(published.files.size()));
  for (const DigestPublishedFile& file : published.files) {
    out.Bytes(file.path);
    PutStamp(out, file.stamp);
    out.Bytes(
        std::string_view(reinterpret_cast<const char*>(file.sha256.data()), file.sha256.size()));
  }
}

// Walks one film entry without taking it apart.
void SkipFilmPage(BinaryReader& in) {
  in.Text16Bytes();
  in.Skip(kStampBytes + kHashBytes);
  for (size_t k = 0; k < kDigestSectionCount; ++k) in.BytesView();
}

void TakeOutcomes(BinaryReader& in, std::array<DigestOutcome, kDigestSectionCount>& outcomes) {
  for (DigestOutcome& outcome : outcomes) {
    outcome.inputs_hash = in.U64();
    outcome.written_count = in.U32();
    outcome.summary = in.Bytes();
  }
}

// The written pages and the outcomes, after the film entries, and the published section after
// them (taken apart into `published` unless it is null; `published_bytes`, when not null, gets
// how many bytes it takes); false when they are short or have bytes over.
bool TakeTail(BinaryReader& in, std::vector<DigestWrittenPage>& written,
              std::array<DigestOutcome, kDigestSectionCount>& outcomes, DigestPublished* published,
              size_t* published_bytes = nullptr) {
  const uint32_t count = in.Count(kLeastWrittenBytes);
  written.reserve(count);
  for (uint32_t k = 0; k < count && in.ok(); ++k) written.push_back(TakeWrittenPage(in));
  TakeOutcomes(in, outcomes);
  if (published_bytes) *published_bytes = in.left();
  TakePublishedSection(in, published);
  return in.ok() && in.left() == 0;
}

// What follows the header (`body`), up to the checksum; false when it is short or has bytes
// over. The film entries are found first, then taken apart over the cores.
bool TakeBody(std::string_view body, SiteDigest& digest) {
  BinaryReader in(body);
  digest.taken_ns = in.I64();
  const uint32_t films = in.Count(kLeastFilmBytes);
  std::vector<size_t> starts;  // of each entry, and the end of the last one
  starts.reserve(static_cast<size_t>(films) + 1);
  for (uint32_t k = 0; k < films && in.ok(); ++k) {
    starts.push_back(body.size() - in.left());
    SkipFilmPage(in);
  }
  starts.push_back(body.size() - in.left());
  if (!in.ok()) return false;
  digest.films.resize(films);
  ForEachPiece(ThreadsOfRun(), PieceBounds(films, kLeastFilmsPerPiece, SIZE_MAX),
               [&](size_t begin, size_t end) {
                 for (size_t k = begin; k < end; ++k) {
                   BinaryReader entry(body.substr(starts[k], starts[k + 1] - starts[k]));
                   digest.films[k] = TakeFilmPage(entry);
                 }
               });
  return TakeTail(in, digest.written, digest.outcomes, &digest.published);
}

// The body after the checksum and the header are found right, or nullopt.
std::optional<std::string_view> CheckedBody(std::string_view bytes, const DigestHeader& expected) {
  if (bytes.size() < kChecksumBytes) return std::nullopt;
  const std::string_view body = bytes.substr(0, bytes.size() - kChecksumBytes);
  if (BinaryReader(bytes.substr(body.size())).U64() != ContentHash(body)) return std::nullopt;
  BinaryWriter header;
  PutHeader(header, expected);
  if (body.substr(0, header.bytes().size()) != header.bytes()) return std::nullopt;
  return body.substr(header.bytes().size());
}

void PutFilmPage(BinaryWriter& out, const DigestFilmView& page) {
  out.Text16(page.name);
  PutStamp(out, page.stamp);
  out.U64(page.hash[0]);
  out.U64(page.hash[1]);
  for (const std::string_view section : page.sections) out.Bytes(section);
}

// The bytes that PutFilmPage writes of `page`.
size_t FilmPageBytes(const DigestFilmView& page) {
  size_t size = 4 + 2 * page.name.size() + kStampBytes + kHashBytes;
  for (const std::string_view section : page.sections) size += 4 + section.size();
  return size;
}

DigestFilmView ViewOf(const DigestFilmPage& page) {
  DigestFilmView view;
  view.name = page.name;
  view.stamp = page.stamp;
  view.hash = page.hash;
  for (size_t k = 0; k < kDigestSectionCount; ++k) view.sections[k] = page.sections[k];
  return view;
}

// The film entries' bytes, made in pieces over the cores (each piece sized first, so that it
// is allocated once), appended to `pieces` in order.
void PutFilmPages(size_t count, const std::function<DigestFilmView(size_t)>& film,
                  std::vector<std::string>& pieces) {
  const std::vector<size_t> bounds = PieceBounds(count, kLeastFilmsPerPiece, SIZE_MAX);
  std::vector<BinaryWriter> writers(bounds.size() - 1);
  ForEachPiece(ThreadsOfRun(), bounds, [&](size_t begin, size_t end) {
    BinaryWriter& piece = writers[static_cast<size_t>(
        std::lower_bound(bounds.begin(), bounds.end(), begin) - bounds.begin())];
    size_t size = 0;
    for (size_t k = begin; k < end; ++k) size += FilmPageBytes(film(k));
    piece.bytes().reserve(size);
    for (size_t k = begin; k < end; ++k) PutFilmPage(piece, film(k));
  });
  for (BinaryWriter& piece : writers) pieces.push_back(std::move(piece.bytes()));
}

// The digest's bytes but for the checksum, in pieces that follow each other; the film entries
// are film(0) to film(count - 1).
std::vector<std::string> DigestPieces(const SiteDigest& digest, size_t count,
                                      const std::function<DigestFilmView(size_t)>& film) {
  std::vector<std::string> pieces;
  BinaryWriter head;
  PutHeader(head, digest.header);
  head.I64(digest.taken_ns);
  head.U32(static_cast<uint32_t>(count));
  pieces.push_back(std::move(head.bytes()));
  PutFilmPages(count, film, pieces);
  BinaryWriter tail;
  tail.U32(static_cast<uint32_t>(digest.written.size()));
  for (const DigestWrittenPage& page : digest.written) {
    tail.Text16(page.target);
    PutStamp(tail, page.stamp);
    tail.U64(page.hash);
  }
  for (const DigestOutcome& outcome : digest.outcomes) {
    tail.U64(outcome.inputs_hash);
    tail.U32(outcome.written_count);
    tail.Bytes(outcome.summary);
  }
  PutPublished(tail, digest.published);
  pieces.push_back(std::move(tail.bytes()));
  return pieces;
}

std::function<DigestFilmView(size_t)> FilmsOf(const SiteDigest& digest) {
  return [&digest](size_t k) { return ViewOf(digest.films[k]); };
}

// The whole file, or nullopt when it is larger than any digest. It is read straight into a
// buffer of the size its stamp gives (a file that grew since is read on, a piece at a time),
// which grows only by what was read.
std::optional<std::string> ReadDigestFile(FileSystem& files, const std::u16string& path) {
  std::unique_ptr<ReadableFile> file = files.OpenForReading(path);
  uint64_t expected = 0;
  try {
    expected = files.StampOf(path).size;
  } catch (const Error&) {
    // Without its size the file is read a piece at a time.
  }
  std::string bytes(static_cast<size_t>(std::min<uint64_t>(expected, kLargestDigest)) + 1, '\0');
  size_t got = 0;
  while (true) {
    if (got == bytes.size()) {
      if (got > kLargestDigest) return std::nullopt;
      bytes.resize(std::min(got + kReadPiece, kLargestDigest + 1));
    }
    const size_t n = file->Read(bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  if (got > kLargestDigest) return std::nullopt;
  bytes.resize(got);
  return bytes;
}

// The failure `error` of the digest's write, as an Error that names the digest.
Error NamingDigest(const std::u16string& path, const Error& error) {
  const std::string name = Utf8(path);
  const std::string_view what = error.what();
  if (what.substr(0, name.size()) == name) return error;
  return Error(name + ": " + std::string(what),
               error.momentary() ? Error::Cause::kMomentary : Error::Cause::kLasting);
}

}  // namespace

std::string SiteDigestBytes(const SiteDigest& digest) {
  BinaryWriter out;
  for (const std::string& piece : DigestPieces(digest, digest.films.size(), FilmsOf(digest))) {
    out.Raw(piece);
  }
  out.U64(ContentHash(out.bytes()));
  return std::move(out.bytes());
}

std::optional<SiteDigest> ParseSiteDigest(std::string_view bytes,
                                          const DigestHeader& expected) noexcept {
  try {
    const std::optional<std::string_view> body = CheckedBody(bytes, expected);
    if (!body) return std::nullopt;
    SiteDigest digest;
    digest.header = expected;
    if (!TakeBody(*body, digest)) return std::nullopt;
    return digest;
  } catch (...) {
    return std::nullopt;  // no memory for it: no digest
  }
}

std::optional<DigestGlance> GlanceAtSiteDigest(std::string_view bytes,
                                               const DigestHeader& expected) noexcept {
  try {
    const std::optional<std::string_view> body = CheckedBody(bytes, expected);
    if (!body) return std::nullopt;
    BinaryReader in(*body);
    DigestGlance glance;
    glance.taken_ns = in.I64();
    glance.film_count = in.Count(kLeastFilmBytes);
    const size_t films_start = body->size() - in.left();
    for (uint32_t k = 0; k < glance.film_count && in.ok(); ++k) SkipFilmPage(in);
    if (!in.ok()) return std::nullopt;
    glance.film_entries = body->substr(films_start, body->size() - in.left() - films_start);
    size_t published_bytes = 0;
    if (!TakeTail(in, glance.written, glance.outcomes, nullptr, &published_bytes)) {
      return std::nullopt;
    }
    glance.published = body->substr(body->size() - published_bytes);
    return glance;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<DigestPublished> TakePublished(const DigestGlance& glance) noexcept {
  try {
    BinaryReader in(glance.published);
    DigestPublished published;
    TakePublishedSection(in, &published);
    if (!in.ok() || in.left() != 0) return std::nullopt;
    return published;
  } catch (...) {
    return std::nullopt;  // no memory for it: nothing known
  }
}

std::string WithPublished(std::string_view bytes, const DigestGlance& glance,
                          const DigestPublished& published) {
  const size_t start = static_cast<size_t>(glance.published.data() - bytes.data());
  BinaryWriter out;
  out.bytes().reserve(start + glance.published.size() + kChecksumBytes);
  out.Raw(bytes.substr(0, start));
  PutPublished(out, published);
  out.U64(ContentHash(out.bytes()));
  return std::move(out.bytes());
}

bool SameFilmPages(const DigestGlance& glance, int count,
                   const std::function<const std::u16string&(int)>& name_of,
                   const std::vector<FileStamp>& stamps, const VolumeTraits& traits) {
  if (count < 0 || glance.film_count != static_cast<uint32_t>(count)) return false;
  BinaryReader in(glance.film_entries);
  for (int i = 1; i <= count; ++i) {
    const std::string_view name = in.Text16Bytes();
    const std::u16string& listed = name_of(i);
    if (name.size() != 2 * listed.size()) return false;
    for (size_t k = 0; k < listed.size(); ++k) {
      const auto low = static_cast<unsigned char>(name[2 * k]);
      const auto high = static_cast<unsigned char>(name[2 * k + 1]);
      if (listed[k] != static_cast<char16_t>(low | high << 8)) return false;
    }
    const FileStamp stamp = TakeStamp(in);
    in.Skip(kHashBytes);
    for (size_t k = 0; k < kDigestSectionCount; ++k) in.BytesView();
    if (!in.ok() || !SameStamp(stamps[static_cast<size_t>(i)], stamp, traits) ||
        IsRacy(stamp.modified_ns, glance.taken_ns, traits)) {
      return false;
    }
  }
  return true;
}

std::optional<std::string> ReadSiteDigestBytes(const std::u16string& root_folder,
                                               const DigestHeader& expected,
                                               FileSystem& files) noexcept {
  try {
    std::optional<std::string> bytes = ReadDigestFile(files, DigestPath(root_folder));
    if (!bytes || !CheckedBody(*bytes, expected)) return std::nullopt;
    return bytes;
  } catch (...) {
    return std::nullopt;  // missing or unreadable: no digest
  }
}

std::optional<SiteDigest> ReadSiteDigest(const std::u16string& root_folder,
                                         const DigestHeader& expected, FileSystem& files) noexcept {
  const std::optional<std::string> bytes = ReadSiteDigestBytes(root_folder, expected, files);
  if (!bytes) return std::nullopt;
  return ParseSiteDigest(*bytes, expected);
}

void WriteSiteDigest(const std::u16string& root_folder, SiteDigest& digest, FileSystem& files) {
  WriteSiteDigest(root_folder, digest, digest.films.size(), FilmsOf(digest), files);
}

void WriteSiteDigest(const std::u16string& root_folder, SiteDigest& digest, size_t film_count,
                     const std::function<DigestFilmView(size_t)>& film, FileSystem& files) {
  const std::u16string path = DigestPath(root_folder);
  try {
    WriteWholeFile(files, path, [&](WritableFile& file, const std::u16string&) {
      const std::vector<std::string> pieces = DigestPieces(digest, film_count, film);
      size_t size = kChecksumBytes;
      for (const std::string& piece : pieces) size += piece.size();
      if (size > kLargestDigest) throw Error(Utf8(path) + std::string(kTooLarge));
      // The pieces go to the file as they are, and the checksum is taken on the way.
      ContentHasher checksum;
      for (const std::string& piece : pieces) {
        checksum.Update(piece);
        for (size_t at = 0; at < piece.size(); at += kWritePiece) {
          file.Append(std::string_view(piece).substr(at, kWritePiece));
        }
      }
      BinaryWriter end;
      end.U64(checksum.Digest());
      file.Append(end.bytes());
    });
  } catch (const Error& error) {
    RemoveSiteDigest(root_folder, files);
    throw NamingDigest(path, error);
  } catch (...) {
    RemoveSiteDigest(root_folder, files);
    throw;
  }
}

void PlaceSiteDigestBytes(const std::u16string& root_folder, std::string_view bytes,
                          FileSystem& files) {
  const std::u16string path = DigestPath(root_folder);
  if (bytes.size() > kLargestDigest) throw Error(Utf8(path) + std::string(kTooLarge));
  try {
    WriteWholeFile(files, path, [&](WritableFile& file, const std::u16string&) {
      for (size_t at = 0; at < bytes.size(); at += kWritePiece) {
        file.Append(bytes.substr(at, kWritePiece));
      }
    });
  } catch (const Error& error) {
    throw NamingDigest(path, error);
  }
}

std::optional<FileStamp> SiteDigestFileStamp(const std::u16string& root_folder,
                                             FileSystem& files) noexcept {
  try {
    return files.StampOf(DigestPath(root_folder));
  } catch (...) {
    return std::nullopt;
  }
}

void RemoveSiteDigest(const std::u16string& root_folder, FileSystem& files) noexcept {
  try {
    files.Remove(DigestPath(root_folder));
  } catch (...) {
    // A digest that cannot be removed now is still checked against every page's stamp.
  }
}

bool IsRacy(int64_t modified_ns, int64_t taken_ns, const VolumeTraits& traits) {
  // modified_ns + resolution > taken_ns, without overflow for any stamps a digest may hold.
  if (modified_ns > taken_ns) return true;
  const uint64_t before = static_cast<uint64_t>(taken_ns) - static_cast<uint64_t>(modified_ns);
  const int64_t resolution = std::max<int64_t>(0, traits.time_resolution.count());
  return before < static_cast<uint64_t>(resolution);
}

}  // namespace orvandex
