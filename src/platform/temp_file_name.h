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

// True iff `name` has the form of NewTempFileName, of any process.
bool IsTempFileName(std::u16string_view name);

}  // namespace orvandex
