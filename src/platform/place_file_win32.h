// PlaceFile: how the Windows file system puts a new file in the place of an old one. Where the
// system can (NTFS on Windows 10 1607 and later), the old file gets a second name (a hard link)
// under the backup name and the new file is renamed over the target with POSIX semantics, so that
// a reader finds the old file or the new one under the target's name at every moment. Elsewhere
// (FAT, network shares, older systems) ReplaceFileW does it and keeps the old file under the
// backup name; its name can be empty for a moment inside that call, and PlaceFile mends the
// failures that the call leaves half-done (the old file already moved aside, the new one not in
// its place), so that the name does not stay empty. Read-only files are replaced as any other.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "platform/windows_api.h"

namespace orvandex {

// The system calls that PlaceFile makes to put a file in place, or a test's stand-ins for them.
struct PlaceCalls {
  using Replace = BOOL(WINAPI*)(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags,
                                LPVOID exclude, LPVOID reserved);
  using Link = BOOL(WINAPI*)(LPCWSTR new_name, LPCWSTR existing, LPSECURITY_ATTRIBUTES security);
  using SetInformation = BOOL(WINAPI*)(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info,
                                       DWORD size);

  Replace replace = ReplaceFileW;
  Link link = CreateHardLinkW;
  SetInformation set_information = SetFileInformationByHandle;
};

// Puts the file `from` in the place of `to` (FileSystem::PutInPlace): kKeptAside when the old file
// now stands under `backup`, kNew when there was no old file, kReplaced when the old file is
// gone. A file that stands under `backup` (a second name of the old file left by a placing that
// was stopped) is removed first. The new file is no read-only file, whatever the old one was.
// Throws OsError naming `to`; `to` then holds the old file as before (momentary where another
// program holds one of the files), or, where even putting the old file back failed, the message
// says where it is.
FileSystem::Placed PlaceFile(const std::u16string& from, const std::u16string& to,
                             const std::u16string& backup, const PlaceCalls& calls = {});

}  // namespace orvandex
