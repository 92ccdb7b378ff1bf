// LocalSite: the files of a site folder that a publish sends, with their sizes and SHA-256,
// hashed over the cores. Every file under the root goes, the author's own pictures and style
// sheets too, but none of the program's own ".orvandex…" files, and no link that leads out of
// the root.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalog/yield.h"
#include "platform/file_system.h"
#include "publish/manifest.h"

namespace orvandex {

struct LocalFile {
  std::string path;          // relative, UTF-8, "/" between parts: as on the host
  std::u16string full_path;  // on this machine, in the platform's form
  uint64_t size = 0;
  std::string sha256;
  // The file's stamp as the listing gave it, before the file was read; none when the site was
  // read without one, or the file could not be stamped.
  std::optional<FileStamp> stamp;
};

struct LocalSite {
  std::vector<LocalFile> files;  // in path order
  // Entries that are not sent, each with why ("a symbolic link that leads out of the site").
  std::vector<std::string> left_out;
  // The moment the listing stood for, on the file system's own clock (TakeDigestStamp): a file
  // stamped within a time-stamp tick of it may change again unseen. None: not taken.
  std::optional<int64_t> listed_ns;
  size_t read_count = 0;  // files opened and hashed; the others' hashes were known
};

class PublishedHashes;

// Reads the site at `root_folder` (a path ending in a separator). Throws Error naming the folder
// when the site has no "files" folder or an empty one, so that a publish stops before any
// transfer; and naming a file that cannot be read. Yields inside the files it hashes.
//
// With `known`, each folder is listed once more with stamps, the moment is taken, and a file
// whose stamp shows it unchanged since the last publish hashed it (PublishedHashes::Known) takes
// that hash unread; every other file is read and hashed as without.
LocalSite ReadLocalSite(const std::u16string& root_folder, FileSystem& files, const YieldFn& yield,
                        const PublishedHashes* known = nullptr);

// The manifest that describes `site` once every file is on the host.
Manifest ManifestOf(const LocalSite& site);

}  // namespace orvandex
