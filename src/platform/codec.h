// The Windows-1251 code page at the file edges: every film page is decoded with it and every output
// file is encoded with it. All 256 bytes map to one character each and back to the same byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvandex {

// Appends the characters of `bytes` to `out`, one character per byte.
void DecodeCp1251(std::string_view bytes, std::u16string& out);
std::u16string DecodeCp1251(std::string_view bytes);
// The character of one byte.
char16_t Cp1251Character(char byte);

// Appends the bytes of `text` to `out`. A character without a code in Windows-1251 (it can only
// come from a file name) is written as the decimal character reference "&#N;", N being its code
// point (a surrogate pair gives one reference).
void EncodeCp1251(std::u16string_view text, std::string& out);
std::string EncodeCp1251(std::u16string_view text);

// The code of `c` in Windows-1251, or nothing when the code page has no such character.
std::optional<unsigned char> Cp1251Code(char16_t c);

// UTF-16 from text given as UTF-8 in the source (fixed texts, test inputs, command-line words).
// A byte that begins no valid UTF-8 sequence is held in UTF-16 as the lone surrogate
// U+DC00 + byte (U+DC80 to U+DCFF), so that a name that is no UTF-8 still names the same file.
// The byte that `c` stands for so, or nothing for any other character.
std::optional<unsigned char> StrayByteOf(char16_t c);
// The character that holds the stray byte `byte` (0x80 to 0xFF).
char16_t StrayByteCharacter(unsigned char byte);

std::u16string Utf16(std::string_view utf8);
// UTF-8 for messages on a terminal; a lone surrogate becomes U+FFFD, so the text stays valid.
std::string Utf8(std::u16string_view text);
void AppendUtf8(std::u16string_view text, std::string& out);
// The bytes that Utf16 made `text` of: UTF-8, with each stray byte as that byte again (and any
// other lone surrogate in its three-byte form), so that a name that was no UTF-8 comes back
// byte for byte.
std::string Utf8KeepingStrayBytes(std::u16string_view text);
// Appends the UTF-8 form of one code point (a lone surrogate in its three-byte form).
void AppendUtf8(char32_t c, std::string& out);
// Writes the UTF-8 form of one code point at `p` (room for four bytes) and returns its end.
char* PutUtf8(char32_t c, char* p);

}  // namespace orvandex
