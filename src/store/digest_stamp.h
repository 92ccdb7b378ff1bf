// TakeDigestStamp: the moment that a run's digest stands for, read on the file system's own
// clock from a small file the run creates for it. A run takes it once the film folder is listed
// and before any page is read, so that a page changed again after its reading, within the same
// time-stamp tick as its stamp, is racy by the digest's taking and read again by the next run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace orvandex {

// The modification time of a new, empty temporary file beside the digest of the site at
// `root_folder`, which is removed again; nullopt when it cannot be created or stamped (the run
// then keeps no digest). Never throws.
std::optional<int64_t> TakeDigestStamp(const std::u16string& root_folder,
                                       FileSystem& files) noexcept;

}  // namespace orvandex
