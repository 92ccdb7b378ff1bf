// The quality codes that put a film on a list: sought for the collection, or without a Russian or
// Ukrainian translation. Any other code means the film is in the collection.
#pragma once

#include <string_view>

namespace orvandex {

inline constexpr std::u16string_view kSoughtCode = u"0";
inline constexpr std::u16string_view kUntranslatedCode = u"1";

}  // namespace orvandex
