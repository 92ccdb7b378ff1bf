// The names of the temporary files that a run writes beside its targets before it puts them in
// place: ".orvandex-" process "-" counter "-" random part ".tmp", hidden on POSIX. The same form
// tells the files that a killed run left behind from every other file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvandex {

// A name that no other process and no other call of this process uses.
std::u16string NewTempFileName(uint64_t process_id);

// The path beside the temporary file `temp_path` under which an old file is kept while the new
// one takes its place: the temporary name with a "0" added to its random part. It has the form
// too, and no other temporary file has it (the process and the counter make a name unique).
std::u16string BackupPathOf(std::u16string_view temp_path);

// How every temporary file's name begins and ends, for the listings that look for them;
// IsTempFileName tells the matches apart.
inline constexpr std::u16string_view kTempFileNameStart = u".orvandex-";
inline constexpr std::u16string_view kTempFileNameEnd = u".tmp";

// True iff `name` has the form of NewTempFileName, of any process.
bool IsTempFileName(std::u16string_view name);

}  // namespace orvandex
