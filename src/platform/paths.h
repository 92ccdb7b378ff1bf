// Paths on this platform: how the system's own relative names ("files\", "indexes/") are written,
// and which form a root folder takes.
#pragma once

#include <string>
#include <string_view>

namespace orvandex {

enum class PathForm { kWindows, kPosix };

// The path form of the platform the program runs on.
PathForm NativePathForm();

// One of the system's own relative names with its separators in the platform's form: on POSIX
// both "\" and "/" become "/"; on Windows the name stands as it is.
std::u16string SystemRelativeName(std::u16string_view name);

// The folder part of `path`, up to and including its last separator ("\\" or "/"); empty for a
// bare name.
inline std::u16string_view FolderPartOf(std::u16string_view path) {
  const size_t separator = path.find_last_of(u"\\/");
  return separator == std::u16string_view::npos ? std::u16string_view()
                                                : path.substr(0, separator + 1);
}

// A native path given by the user (command line) made absolute against the current folder.
std::u16string AbsolutePath(std::u16string_view path);

}  // namespace orvandex
