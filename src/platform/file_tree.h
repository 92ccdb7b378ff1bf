// ListFileTree: every file under a folder, sub-folders included, with what each entry is, so that
// a publish sends the whole site (hidden files such as ".htaccess" too) and follows no link out
// of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvandex {

struct TreeEntry {
  enum class Kind {
    kFile,         // an ordinary file, or a link to an ordinary file inside the listed folder
    kLinkOutside,  // a link (symbolic link, junction) that leads out of the listed folder
    kFolderLink,   // a link to a folder, which is not followed
    kOther,        // a link that leads nowhere, a pipe, a device, a socket
  };
  // Relative to the listed folder, with "/" between parts; UTF-8 (on POSIX the name's bytes as
  // they are, on Windows the UTF-16 name encoded).
  std::string path;
  std::u16string full_path;  // the entry's path in the platform's form
  Kind kind = Kind::kFile;
  uint64_t size = 0;  // of the file (the link's target for a link inside): kFile only
};

// Lists `folder` (a path ending in a separator) and every folder under it, in no particular
// order; folders themselves are not listed. Throws Error naming a folder that cannot be listed.
std::vector<TreeEntry> ListFileTree(const std::u16string& folder);

}  // namespace orvandex
