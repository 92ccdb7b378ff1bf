// The temporary file beside a target: where a run writes a page, or the placing record, before
// it takes the target's place.
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace orvandex {

// Creates a new, empty file of the temporary files' form (temp_file_name.h) in the folder of
// `target`, whose path is stored into `temp_path`; the target itself is not touched. Failures
// name the target.
std::unique_ptr<WritableFile> CreateTempBeside(FileSystem& files, const std::u16string& target,
                                               std::u16string* temp_path);

}  // namespace orvandex
