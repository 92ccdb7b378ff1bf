// The root folder box's text as a root folder: NormalizeRootFolder gives it the shape of a root
// folder path (a drive path ending in "\" on Windows, an absolute path ending in "/" on POSIX)
// when a command starts, and ChosenFolderText is what "Select" puts into the box.
#pragma once

#include <string>
#include <string_view>

#include "platform/collator.h"
#include "platform/paths.h"

namespace orvandex {

std::u16string NormalizeRootFolder(std::u16string_view text, PathForm form,
                                   const Collator& collator);

// A folder that the folder chooser reported, in the platform's separators and with a final
// separator.
std::u16string ChosenFolderText(std::u16string_view folder, PathForm form);

}  // namespace orvandex
