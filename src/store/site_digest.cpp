#include "store/site_digest.h"

#include <algorithm>
#include <memory>

#include "platform/codec.h"
#include "platform/error.h"
#include "store/binary_fields.h"
#include "store/whole_file.h"

namespace orvandex {

namespace {

// The digest's file begins with these bytes and the number of its form; a digest of another
// form is no digest. The number goes up with any change of what follows.
constexpr std::string_view kMagic = "ORVSTATE";
constexpr uint32_t kFormat = 1;

// The checksum at the end: ContentHash of every byte before it.
constexpr size_t kChecksumBytes = 8;

// The fewest bytes that an entry can take (empty names and sections), by which a count is held
// to what the bytes left can hold.
constexpr size_t kStampBytes = 6 * 8;
constexpr size_t kLeastFilmBytes = 4 + kStampBytes + 2 * 8 + kDigestSectionCount * 4;
constexpr size_t kLeastWrittenBytes = 4 + kStampBytes + 8;

// A digest is read whole; no site's digest comes near this (a few hundred bytes a page).
constexpr size_t kLargestDigest = 512 * 1024 * 1024;

// The digest is read in pieces of this size, and written in larger ones.
constexpr size_t kReadPiece = 64 * 1024;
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

// What follows the header, up to the checksum; false when it is short or has bytes over.
bool TakeBody(BinaryReader& in, SiteDigest& digest) {
  digest.taken_ns = in.I64();
  const uint32_t films = in.Count(kLeastFilmBytes);
  digest.films.reserve(films);
  for (uint32_t k = 0; k < films && in.ok(); ++k) digest.films.push_back(TakeFilmPage(in));
  const uint32_t written = in.Count(kLeastWrittenBytes);
  digest.written.reserve(written);
  for (uint32_t k = 0; k < written && in.ok(); ++k) digest.written.push_back(TakeWrittenPage(in));
  return in.ok() && in.left() == 0;
}

// The whole file, or nullopt when it is larger than any digest. It grows only by what was read.
std::optional<std::string> ReadDigestFile(FileSystem& files, const std::u16string& path) {
  std::unique_ptr<ReadableFile> file = files.OpenForReading(path);
  const std::unique_ptr<char[]> piece(new char[kReadPiece]);
  std::string bytes;
  while (const size_t got = file->Read(piece.get(), kReadPiece)) {
    if (got > kLargestDigest - bytes.size()) return std::nullopt;
    bytes.append(piece.get(), got);
  }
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
  PutHeader(out, digest.header);
  out.I64(digest.taken_ns);
  out.U32(static_cast<uint32_t>(digest.films.size()));
  for (const DigestFilmPage& page : digest.films) {
    out.Text16(page.name);
    PutStamp(out, page.stamp);
    out.U64(page.hash[0]);
    out.U64(page.hash[1]);
    for (const std::string& section : page.sections) out.Bytes(section);
  }
  out.U32(static_cast<uint32_t>(digest.written.size()));
  for (const DigestWrittenPage& page : digest.written) {
    out.Text16(page.target);
    PutStamp(out, page.stamp);
    out.U64(page.hash);
  }
  out.U64(ContentHash(out.bytes()));
  return std::move(out.bytes());
}

std::optional<SiteDigest> ParseSiteDigest(std::string_view bytes,
                                          const DigestHeader& expected) noexcept {
  try {
    if (bytes.size() < kChecksumBytes) return std::nullopt;
    const std::string_view body = bytes.substr(0, bytes.size() - kChecksumBytes);
    if (BinaryReader(bytes.substr(body.size())).U64() != ContentHash(body)) return std::nullopt;
    BinaryWriter header;
    PutHeader(header, expected);
    if (body.substr(0, header.bytes().size()) != header.bytes()) return std::nullopt;
    BinaryReader in(body.substr(header.bytes().size()));
    SiteDigest digest;
    digest.header = expected;
    if (!TakeBody(in, digest)) return std::nullopt;
    return digest;
  } catch (...) {
    return std::nullopt;  // no memory for it: no digest
  }
}

std::optional<SiteDigest> ReadSiteDigest(const std::u16string& root_folder,
                                         const DigestHeader& expected, FileSystem& files) noexcept {
  try {
    const std::optional<std::string> bytes = ReadDigestFile(files, DigestPath(root_folder));
    if (!bytes) return std::nullopt;
    return ParseSiteDigest(*bytes, expected);
  } catch (...) {
    return std::nullopt;  // missing or unreadable: no digest
  }
}

void WriteSiteDigest(const std::u16string& root_folder, SiteDigest& digest, FileSystem& files) {
  const std::u16string path = DigestPath(root_folder);
  try {
    WriteWholeFile(files, path, [&](WritableFile& file, const std::u16string& temp_path) {
      // The file system's own clock, read before the bytes that name any page's stamp.
      digest.taken_ns = files.StampOf(temp_path).modified_ns;
      const std::string bytes = SiteDigestBytes(digest);
      if (bytes.size() > kLargestDigest) throw Error(Utf8(path) + ": the digest is too large");
      for (size_t at = 0; at < bytes.size(); at += kWritePiece) {
        file.Append(std::string_view(bytes).substr(at, kWritePiece));
      }
    });
  } catch (const Error& error) {
    RemoveSiteDigest(root_folder, files);
    throw NamingDigest(path, error);
  } catch (...) {
    RemoveSiteDigest(root_folder, files);
    throw;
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
