#include "catalog/digest_header.h"

#include "catalog/shape_hash.h"
#include "platform/error.h"

namespace orvandex {

namespace {

// The root folder as an entry: its path without the final separator, unless it is a drive's or
// the system's root.
std::u16string RootEntry(const std::u16string& root_folder) {
  if (root_folder.size() > 3 && (root_folder.back() == u'/' || root_folder.back() == u'\\')) {
    return root_folder.substr(0, root_folder.size() - 1);
  }
  return root_folder;
}

}  // namespace

DigestHeader SiteDigestHeader(const std::u16string& root_folder, const Env& env,
                              const VolumeTraits& traits) {
  DigestHeader header;
  header.program_version = ShapeProgramVersion();
  header.shape_hash = ShapeHash(env.collator);
  header.root_folder = root_folder;
  if (traits.stable_ids) {
    try {
      const FileStamp root = env.files.StampOf(RootEntry(root_folder));
      header.root_volume = root.volume;
      header.root_id = root.file_id;
    } catch (const Error&) {
      // The root's identity is unknown: its path alone must match.
    }
  }
  return header;
}

}  // namespace orvandex
