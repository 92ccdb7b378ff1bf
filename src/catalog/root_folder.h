// The root folder box's text as a root folder: NormalizeRootFolder gives it the shape of a root
// folder path (a drive path ending in "\" on Windows, an absolute path ending in "/" on POSIX)
// when a command starts, UnquotedRootFolder takes a root as the user pasted or typed it, and
// ChosenFolderText is what "Select" puts into the box.
#pragma once

#include <string>
#include <string_view>

#include "platform/collator.h"
#include "platform/paths.h"

namespace orvandex {

// A root folder as the user gave it, without what cannot be part of it. In the Windows form,
// where no name holds a double quote: a path wrapped in double quotes (Explorer's "Copy as
// path") is taken without them, with any blanks behind the closing quote; a closing quote
// without an opening one, which is what the command line's rules leave of "D:\my site\"
// (D:\my site"), gives back the "\" that it stands for; an opening quote alone is dropped. The
// path's own trailing blanks are trimmed, as the system does (not in the long-path form "\\?\",
// which the system takes as written). In the POSIX form the text stays as it is: a quote or a
// final blank can be part of a name there.
std::u16string UnquotedRootFolder(std::u16string_view text, PathForm form);

// The root folder rules, after UnquotedRootFolder: a text without a drive becomes "C:\" on
// Windows (a network share is kept), one that is not absolute becomes "/" on POSIX, and the
// path gets its final separator.
std::u16string NormalizeRootFolder(std::u16string_view text, PathForm form,
                                   const Collator& collator);

// A folder that the folder chooser reported, in the platform's separators and with a final
// separator.
std::u16string ChosenFolderText(std::u16string_view folder, PathForm form);

}  // namespace orvandex
