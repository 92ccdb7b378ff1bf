// Fuzz target: arbitrary bytes as the site's digest. The bytes are read as they are, and once
// more between the header of a digest of this build and a checksum that matches them, so that
// they reach the reading of the entries past the checks of the header and the checksum. A digest
// that is read must give back exactly its bytes when it is written again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "store/binary_fields.h"
#include "store/content_hash.h"
#include "store/site_digest.h"

namespace {

using orvandex::DigestHeader;

// The bytes of a digest's end with no entries: the taken time, the counts of film and written
// pages, the empty outcomes (hash, count, summary's length), the empty published section (its
// time and count) and the checksum.
constexpr size_t kEmptyEnd = 8 + 4 + 4 + orvandex::kDigestSectionCount * (8 + 4 + 4) + (8 + 4) + 8;

const DigestHeader& Header() {
  static const DigestHeader header{"0.0.0", {1, 2}, u"/site/", 3, 4};
  return header;
}

void ReadAndWriteBack(std::string_view bytes) {
  const std::optional<orvandex::SiteDigest> digest = orvandex::ParseSiteDigest(bytes, Header());
  if (digest && orvandex::SiteDigestBytes(*digest) != bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string header_bytes = [] {
    orvandex::SiteDigest digest;
    digest.header = Header();
    const std::string empty = orvandex::SiteDigestBytes(digest);
    return empty.substr(0, empty.size() - kEmptyEnd);
  }();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ReadAndWriteBack(bytes);

  orvandex::BinaryWriter framed;
  framed.Raw(header_bytes);
  framed.Raw(bytes);
  framed.U64(orvandex::ContentHash(framed.bytes()));
  ReadAndWriteBack(framed.bytes());
  return 0;
}
