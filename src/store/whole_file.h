// A file of the program's own (the placing record, the digest, the publish settings) written
// whole or not at all: the bytes go into a temporary file beside it, which is synced and then put
// in its place in one step, and the folder is synced, so that the file is either the old one or
// the complete new one, on the disk.
#pragma once

#include <functional>
#include <string>

#include "platform/file_system.h"

namespace orvandex {

// Writes the file `path` whole: `write` is given the new temporary file beside it and that
// file's path, and appends the bytes; the file is then synced, closed and put in the place of
// `path` (an old file there is removed), and the folder of `path` is synced. Throws the Error of
// the failing call; a failure before the file is in place removes the temporary file.
void WriteWholeFile(
    FileSystem& files, const std::u16string& path,
    const std::function<void(WritableFile& file, const std::u16string& temp_path)>& write);

}  // namespace orvandex
