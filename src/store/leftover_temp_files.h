// The temporary files that a run killed before its placing left behind in the folders it writes:
// removed by the next run that writes the site, counted by the check of it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace orvandex {

// Removes from each of `folders` (paths ending in a separator) every ordinary file of the
// temporary files' form; files of any other name, links and folders stay. A failure is ignored:
// the clean-up only tidies, and a missing folder has nothing to remove.
// REQUIRES: no run is writing into the folders (the caller holds the site's lock).
void RemoveLeftoverTempFiles(FileSystem& files,
                             const std::vector<std::u16string>& folders) noexcept;

// How many ordinary files of the temporary files' form `folders` hold. Throws Error naming a
// folder that cannot be listed (a missing one holds none).
size_t CountLeftoverTempFiles(FileSystem& files, const std::vector<std::u16string>& folders);

}  // namespace orvandex
