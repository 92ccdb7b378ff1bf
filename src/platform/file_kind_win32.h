// The FileKind of an entry on Windows, told by a handle opened on it, for the Windows file
// system and lock: a name that is replaced meanwhile is seen as what was opened.
#pragma once

#include <optional>
#include <string>

#include "platform/file_kind.h"
#include "platform/windows_api.h"

namespace orvandex {

// A handle tells a folder only where it was opened with FILE_FLAG_BACKUP_SEMANTICS (without it,
// a folder does not open), and a link only where it was opened with FILE_FLAG_OPEN_REPARSE_POINT
// (without it, the handle is what the link leads to).
//
// What the entry of `handle` is, or nothing when the system cannot tell (GetLastError() says
// why). A reparse point counts as a link where it stands for another name (a symbolic link, a
// junction), which a handle opened with FILE_FLAG_OPEN_REPARSE_POINT keeps; any other reparse
// point (a file of a sync client, a deduplicated file) is the file it holds.
std::optional<FileKind> FileKindOfHandle(HANDLE handle);

// What the entry `path` (a path as FileSystem takes it) is, opened with the open `flags` only to
// read its attributes, which a folder or file whose content may not be read allows; nothing when it
// cannot be opened so.
std::optional<FileKind> FileKindAt(const std::u16string& path, DWORD flags);

}  // namespace orvandex
