#include "platform/codec.h"

#include <array>
#include <cstdint>

namespace orvandex {

namespace {

// The characters of the bytes 0x80..0xBF; 0x00..0x7F are ASCII and 0xC0..0xFF are U+0410..U+044F.
// The one byte the code page leaves undefined, 0x98, stands for U+0098 so that a page's bytes
// come through unchanged.
constexpr char16_t kUpperHalf[64] = {
    u'\u0402', u'\u0403', u'\u201A', u'\u0453', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u20AC', u'\u2030', u'\u0409', u'\u2039', u'\u040A', u'\u040C', u'\u040B', u'\u040F',
    u'\u0452', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u0098', u'\u2122', u'\u0459', u'\u203A', u'\u045A', u'\u045C', u'\u045B', u'\u045F',
    u'\u00A0', u'\u040E', u'\u045E', u'\u0408', u'\u00A4', u'\u0490', u'\u00A6', u'\u00A7',
    u'\u0401', u'\u00A9', u'\u0404', u'\u00AB', u'\u00AC', u'\u00AD', u'\u00AE', u'\u0407',
    u'\u00B0', u'\u00B1', u'\u0406', u'\u0456', u'\u0491', u'\u00B5', u'\u00B6', u'\u00B7',
    u'\u0451', u'\u2116', u'\u0454', u'\u00BB', u'\u0458', u'\u0405', u'\u0455', u'\u0457',
};

constexpr std::array<char16_t, 256> MakeDecodeTable() {
  std::array<char16_t, 256> table{};
  for (int b = 0; b < 0x80; ++b) table[b] = static_cast<char16_t>(b);
  for (int b = 0x80; b < 0xC0; ++b) table[b] = kUpperHalf[b - 0x80];
  for (int b = 0xC0; b < 0x100; ++b) table[b] = static_cast<char16_t>(0x0410 + (b - 0xC0));
  return table;
}

constexpr std::array<char16_t, 256> kDecode = MakeDecodeTable();

// The byte of every UTF-16 code unit; 0 means "no code" except for U+0000 itself.
constexpr std::array<unsigned char, 65536> MakeEncodeTable() {
  std::array<unsigned char, 65536> table{};
  for (int b = 1; b < 256; ++b) table[kDecode[b]] = static_cast<unsigned char>(b);
  return table;
}

constexpr std::array<unsigned char, 65536> kEncode = MakeEncodeTable();

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Writes "&#N;" at `p` and returns the end.
char* WriteReference(char32_t code_point, char* p) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + code_point % 10);
    code_point /= 10;
  } while (code_point != 0);
  *p++ = '&';
  *p++ = '#';
  while (n > 0) *p++ = digits[--n];
  *p++ = ';';
  return p;
}

// The longest reference, "&#1114111;".
constexpr size_t kMaxReference = 10;

void AppendUtf16(char32_t c, std::u16string& out) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

// Writes the UTF-8 form of `c` at `p`; returns the end of what it wrote (at most 4 bytes).

}  // namespace

char* PutUtf8(char32_t c, char* p) {
  if (c < 0x80) {
    *p++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *p++ = static_cast<char>(0xC0 | (c >> 6));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *p++ = static_cast<char>(0xE0 | (c >> 12));
    *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *p++ = static_cast<char>(0xF0 | (c >> 18));
    *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return p;
}

void AppendUtf8(char32_t c, std::string& out) {
  char bytes[4];
  out.append(bytes, PutUtf8(c, bytes));
}

void DecodeCp1251(std::string_view bytes, std::u16string& out) {
  const size_t start = out.size();
  out.resize(start + bytes.size());
  char16_t* p = out.data() + start;
  for (char b : bytes) *p++ = kDecode[static_cast<unsigned char>(b)];
}

char16_t Cp1251Character(char byte) { return kDecode[static_cast<unsigned char>(byte)]; }

std::u16string DecodeCp1251(std::string_view bytes) {
  std::u16string out;
  DecodeCp1251(bytes, out);
  return out;
}

void EncodeCp1251(std::u16string_view text, std::string& out) {
  const size_t start = out.size();
  out.resize(start + text.size());
  size_t w = start;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const unsigned char b = kEncode[c];
    if (b != 0 || c == 0) {
      out[w++] = static_cast<char>(b);
      continue;
    }
    // A character outside the code page: one reference for the whole code point.
    char32_t code_point = c;
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      code_point = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    // Room for the reference besides the one byte already counted for each character left.
    out.resize(out.size() + kMaxReference);
    w = static_cast<size_t>(WriteReference(code_point, out.data() + w) - out.data());
  }
  out.resize(w);
}

std::string EncodeCp1251(std::u16string_view text) {
  std::string out;
  EncodeCp1251(text, out);
  return out;
}

std::optional<unsigned char> Cp1251Code(char16_t c) {
  const unsigned char b = kEncode[c];
  if (b == 0 && c != 0) return std::nullopt;
  return b;
}

std::u16string Utf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  const size_t n = utf8.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char b0 = static_cast<unsigned char>(utf8[i]);
    if (b0 < 0x80) {
      out += static_cast<char16_t>(b0);
      ++i;
      continue;
    }
    // The length of the sequence and the smallest code point it may carry (no overlong forms).
    size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      length = 2, c = b0 & 0x1F, least = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      length = 3, c = b0 & 0x0F, least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      length = 4, c = b0 & 0x07, least = 0x10000;
    }
    bool valid = length != 0 && i + length <= n;
    for (size_t k = 1; valid && k < length; ++k) {
      const unsigned char b = static_cast<unsigned char>(utf8[i + k]);
      if ((b & 0xC0) != 0x80) valid = false;
      c = (c << 6) | (b & 0x3F);
    }
    if (valid && (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) valid = false;
    if (valid) {
      AppendUtf16(c, out);
      i += length;
    } else {
      // A byte that begins no valid sequence stands for itself as U+DC00 + byte, so that a
      // command-line word with such a name still names the same file.
      out += StrayByteCharacter(b0);
      ++i;
    }
  }
  return out;
}

std::string Utf8(std::u16string_view text) {
  std::string out;
  AppendUtf8(text, out);
  return out;
}

void AppendUtf8(std::u16string_view text, std::string& out) {
  // Every UTF-16 unit gives at most three bytes (a surrogate pair four for its two units).
  const size_t start = out.size();
  out.resize(start + 3 * text.size());
  char* p = out.data() + start;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      p = PutUtf8(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00),
                  p);
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      p = PutUtf8(0xFFFD, p);  // a message stays valid UTF-8
    } else {
      p = PutUtf8(c, p);
    }
  }
  out.resize(static_cast<size_t>(p - out.data()));
}

namespace {

constexpr char16_t kStrayByteBase = 0xDC00;
constexpr unsigned char kFirstStrayByte = 0x80;

}  // namespace

std::string Utf8KeepingStrayBytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (const std::optional<unsigned char> stray = StrayByteOf(text[i])) {
      bytes += static_cast<char>(*stray);
      continue;
    }
    AppendUtf8(c, bytes);
  }
  return bytes;
}

std::optional<unsigned char> StrayByteOf(char16_t c) {
  if (c < kStrayByteBase + kFirstStrayByte || c > kStrayByteBase + 0xFF) return std::nullopt;
  return static_cast<unsigned char>(c - kStrayByteBase);
}

char16_t StrayByteCharacter(unsigned char byte) {
  return static_cast<char16_t>(kStrayByteBase + byte);
}

}  // namespace orvandex
