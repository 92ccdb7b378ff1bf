// NormalizeRootFolder: gives the text of the root folder box the shape of a root folder path
// (a drive path ending in "\" on Windows, an absolute path ending in "/" on POSIX).
#pragma once

#include <string>
#include <string_view>

#include "platform/collator.h"
#include "platform/paths.h"

namespace orvandex {

std::u16string NormalizeRootFolder(std::u16string_view text, PathForm form,
                                   const Collator& collator);

}  // namespace orvandex
