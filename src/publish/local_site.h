// LocalSite: the files of a site folder that a publish sends, with their sizes and SHA-256,
// hashed over the cores. Every file under the root goes, the author's own pictures and style
// sheets too, but none of the program's own ".orvandex…" files, and no link that leads out of
// the root.
#pragma once

#include <cstdint>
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
};

struct LocalSite {
  std::vector<LocalFile> files;  // in path order
  // Entries that are not sent, each with why ("a symbolic link that leads out of the site").
  std::vector<std::string> left_out;
};

// Reads the site at `root_folder` (a path ending in a separator). Throws Error naming the folder
// when the site has no "files" folder or an empty one, so that a publish stops before any
// transfer; and naming a file that cannot be read. Yields inside the files it hashes.
LocalSite ReadLocalSite(const std::u16string& root_folder, FileSystem& files, const YieldFn& yield);

// The manifest that describes `site` once every file is on the host.
Manifest ManifestOf(const LocalSite& site);

}  // namespace orvandex
