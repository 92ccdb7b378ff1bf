/*
 * Writes bytes as "%XX" and turns them back, one byte at a time with no regard to UTF-8. Encoding
 * cannot fail. Decoding stops at the first bad escape and returns what it has, so a caller must
 * look at `fault` before using the text.
 */
#include "publish/percent_encoding.h"

namespace orvandex {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string PercentEncoded(std::string_view text, std::string_view also) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (AlwaysPercentEncoded(byte) || also.find(c) != std::string_view::npos) {
      encoded += '%';
      encoded += kDigits[byte >> 4];
      encoded += kDigits[byte & 0x0F];
    } else {
      encoded += c;
    }
  }
  return encoded;
}

std::string PercentDecoded(std::string_view text, PercentFault& fault) {
  fault = PercentFault::kNone;
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '%') {
      decoded += text[k];
      continue;
    }
    // Tests the length before each digit is read: for "%2" at the end, `low` is -1 and the escape
    // is bad.
    const int high = k + 1 < text.size() ? HexValue(text[k + 1]) : -1;
    const int low = k + 2 < text.size() ? HexValue(text[k + 2]) : -1;
    if (high < 0 || low < 0) {
      fault = PercentFault::kBadEscape;
      return decoded;
    }
    if (high == 0 && low == 0) {
      fault = PercentFault::kNulByte;
      return decoded;
    }
    decoded += static_cast<char>(high * 16 + low);
    // Skips the two digits; the loop's own step passes the "%".
    k += 2;
  }
  return decoded;
}

}  // namespace orvandex
