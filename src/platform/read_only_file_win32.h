// Read-only files on Windows: a page copied from a CD, unpacked from an archive or set so by an
// FTP client carries the read-only attribute, which stops the system from replacing or removing
// it. As version-control tools do, the attribute is cleared first, and put back where the file
// then stays after all.
#pragma once

#include <string>

#include "platform/windows_api.h"

namespace orvandex {

// Clears the read-only attribute of the file `path` (a native path, WidePath). Returns the
// attributes it had when it cleared them, and 0 when there was nothing to clear (no such file,
// a folder, a file that is not read-only) or it could not be cleared.
DWORD ClearReadOnly(const std::wstring& path);

// Gives `path` back the `attributes` that ClearReadOnly returned (nothing for 0).
void RestoreAttributes(const std::wstring& path, DWORD attributes);

}  // namespace orvandex
