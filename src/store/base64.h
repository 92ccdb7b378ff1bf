// Base64 (RFC 4648, the standard alphabet): how a certificate's bytes stand in a PEM file, and how
// a key pin and an SSH fingerprint write a hash.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvandex {

// The base64 text of `bytes`, padded with "=" to a multiple of four characters.
std::string EncodedBase64(std::string_view bytes);

// The bytes of a base64 text, white space skipped and reading ended at the first "="; nullopt at
// any other character outside the alphabet.
std::optional<std::string> DecodedBase64(std::string_view text);

}  // namespace orvandex
