// Native paths on POSIX: the bytes of a path for the system calls, and back. Names are UTF-8;
// a byte of a name that is not valid UTF-8 is held as the lone surrogate U+DC00 + byte, so every
// listed name opens the same file again.
#pragma once

#include <string>
#include <string_view>

namespace orvandex {

std::string NativeBytes(std::u16string_view path);
std::u16string FromNativeBytes(std::string_view bytes);

}  // namespace orvandex
