// ShapeHash: the hash of everything besides the film pages that shapes what a run takes from
// them and writes: this build's sources of the commands, the collation (its locale and the
// version of the system's collation data) and the capacities. A site's digest made under another
// shape is no digest.
#pragma once

#include <string>

#include "platform/collator.h"
#include "store/site_digest.h"

namespace orvandex {

PageHash ShapeHash(const Collator& collator);

// The version of the program that the digest's header names.
std::string ShapeProgramVersion();

}  // namespace orvandex
