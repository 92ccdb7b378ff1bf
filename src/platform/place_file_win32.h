// PlaceFile: how the Windows file system puts a new file in the place of an old one. ReplaceFileW
// does it in one step and keeps the old file under a backup name; PlaceFile also mends the
// failures that the call leaves half-done (the old file already moved aside, the new one not in
// its place), so that the target's name never stays empty, and replaces read-only files as any
// other.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "platform/windows_api.h"

namespace orvandex {

// The system's replace call, ReplaceFileW, or a test's stand-in for it.
using ReplaceCall = BOOL(WINAPI*)(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup,
                                  DWORD flags, LPVOID exclude, LPVOID reserved);

// Puts the file `from` in the place of `to` (FileSystem::PutInPlace): kKeptAside when the old file
// now stands under `backup`, kNew when there was no old file, kReplaced when the old file is
// gone. The new file is no read-only file, whatever the old one was. Throws OsError naming `to`;
// `to` then holds the old file as before (momentary where another program holds one of the
// files), or, where even putting the old file back failed, the message says where it is.
FileSystem::Placed PlaceFile(const std::u16string& from, const std::u16string& to,
                             const std::u16string& backup, ReplaceCall replace = ReplaceFileW);

}  // namespace orvandex
