// SiteDigestHeader: what the site's digest must match to be used for a root folder: this build,
// this collation and this root (its path, and its identity where the volume keeps ids stable).
// Every command that reads or writes the digest, the publish too, expects the same header.
#pragma once

#include <string>

#include "platform/env.h"
#include "platform/file_stamp.h"
#include "store/site_digest.h"

namespace orvandex {

// `traits`: those of the film folder's volume. Never throws for a root that cannot be stamped:
// its path alone must then match.
DigestHeader SiteDigestHeader(const std::u16string& root_folder, const Env& env,
                              const VolumeTraits& traits);

}  // namespace orvandex
