// MakeSymbolicLink: a symbolic link that a test puts where the program expects a file, made
// as a user without administrator rights can make one on this platform.
#pragma once

#include <string>

namespace orvandex::test_support {

// Makes `link` (a path as FileSystem takes it) a symbolic link to the file `target`. Returns
// false where the system makes no such link for this user (Windows without the developer mode,
// a file system without links, Wine, whose call makes none), so that the test can be skipped.
bool MakeSymbolicLink(const std::u16string& target, const std::u16string& link);

}  // namespace orvandex::test_support
