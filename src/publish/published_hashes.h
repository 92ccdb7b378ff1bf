// PublishedHashes: the SHA-256 of the site's files as the last publish that hashed them left
// them in the site's digest, by which a publish reads again only the files whose stamps changed
// since; and the saving of this publish's hashes into the digest once it is done. A publish
// reads the site and never writes its pages: it replaces only its own section of the digest, and
// only while the digest is the one it read, so that a newer digest of a writing run stays.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/env.h"
#include "platform/file_stamp.h"
#include "store/sha256.h"
#include "store/site_digest.h"

namespace orvandex {

struct LocalSite;

class PublishedHashes {
 public:
  // Reads the site's digest under `root_folder`; none, or one that cannot be used (damaged, of
  // another format, build or root): nothing known. Never throws.
  PublishedHashes(const std::u16string& root_folder, const Env& env) noexcept;
  PublishedHashes(const PublishedHashes&) = delete;
  PublishedHashes& operator=(const PublishedHashes&) = delete;

  // The SHA-256 that the digest keeps for the file `path` (as the publish names it) when `now`,
  // its stamp, is the kept one by every field that `traits` lets count, and the kept stamp is
  // not racy by the moment that publish's listing stood for; null otherwise: the file is read.
  const Sha256::Digest* Known(std::string_view path, const FileStamp& now,
                              const VolumeTraits& traits) const;

  // Writes the digest back with `site`'s files (those read with a stamp) as its published
  // section, every other section as it was read; a new digest with no film pages where there
  // was none to use. Nothing is written when the digest's file is no longer the one that was
  // read (a writing run replaced it meanwhile), or when the site's listing took no moment.
  // Never throws, and a failure is no failure of the publish: the next one hashes again.
  void Save(const LocalSite& site) noexcept;

 private:
  std::u16string root_folder_;
  FileSystem& files_;
  DigestHeader header_;
  std::optional<FileStamp> file_stamp_;  // of the digest's file as it was read; none: no file
  std::optional<std::string> bytes_;     // the digest's, when it can be used
  std::optional<DigestGlance> glance_;   // views into bytes_
  DigestPublished published_;
  std::unordered_map<std::string_view, const DigestPublishedFile*> by_path_;
};

}  // namespace orvandex
