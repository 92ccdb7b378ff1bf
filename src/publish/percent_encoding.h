// Percent-encoding ("%XX", upper-case hex): how a URL's parts and the manifest's paths carry bytes
// that would end or break them.
#pragma once

#include <string>
#include <string_view>

namespace orvandex {

// True iff `byte` is always written "%XX": the space and every byte below it, "%" and DEL.
inline bool AlwaysPercentEncoded(unsigned char byte) {
  return byte <= 0x20 || byte == '%' || byte == 0x7F;
}

// `text` with each byte that is always encoded, and each character of `also`, written "%XX".
std::string PercentEncoded(std::string_view text, std::string_view also = {});

// Why a text cannot be decoded.
enum class PercentFault { kNone, kBadEscape, kNulByte };

// `text` with each "%XX" replaced by its byte. `fault` is set to kBadEscape at a "%" that two
// hexadecimal digits (either case) do not follow, or to kNulByte at "%00", which no name holds;
// the text decoded up to there is returned then.
std::string PercentDecoded(std::string_view text, PercentFault& fault);

}  // namespace orvandex
