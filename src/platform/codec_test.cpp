/*
 * Checks Windows-1251 and UTF-8 against UTF-16 in both directions, mostly by tables of expected
 * pairs. The cases centre on what has no direct counterpart: characters outside the code page,
 * bytes that are not UTF-8, and surrogates without a partner.
 */
#include "platform/codec.h"

#include <gtest/gtest.h>

#include <string>

namespace orvandex {
namespace {

TEST(Cp1251Test, EveryByteDecodesToOneCharacterAndEncodesBack) {
  std::string all;
  // The counter is an int because an unsigned char would wrap to 0 and never reach 256.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::u16string text = DecodeCp1251(all);
  ASSERT_EQ(text.size(), 256u);
  // This holds only while no two bytes share a character: the encode table keeps the last byte
  // written for a character, so the earlier one would come back changed.
  EXPECT_EQ(EncodeCp1251(text), all);
  // The byte the code page leaves undefined passes through as the control character U+0098.
  EXPECT_EQ(text[0x98], u'\u0098');
}

TEST(Cp1251Test, KnownCharacters) {
  struct Case {
    unsigned char byte;
    char16_t character;
  };
  // Byte 0x00 matters because 0 in the encode table also means "no code"; only the extra test for
  // U+0000 tells them apart.
  const Case cases[] = {
      {0x00, u'\0'},     {0x41, u'A'},      {0x7F, u'\u007F'}, {0x80, u'\u0402'}, {0x88, u'\u20AC'},
      {0x96, u'\u2013'}, {0x98, u'\u0098'}, {0xA0, u'\u00A0'}, {0xA8, u'Ё'},      {0xAB, u'«'},
      {0xB8, u'ё'},      {0xB9, u'№'},      {0xBF, u'ї'},      {0xC0, u'А'},      {0xDF, u'Я'},
      {0xE0, u'а'},      {0xFF, u'я'},
  };
  for (const Case& c : cases) {
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(DecodeCp1251(byte), std::u16string(1, c.character)) << int(c.byte);
    EXPECT_EQ(EncodeCp1251(std::u16string(1, c.character)), byte) << int(c.byte);
    EXPECT_EQ(Cp1251Code(c.character), c.byte) << int(c.byte);
  }
}

TEST(Cp1251Test, DecodeAppends) {
  std::u16string out = u"x";
  DecodeCp1251("\xCF\xF0\xE8\xE2\xE5\xF2", out);
  EXPECT_EQ(out, u"xПривет");
}

TEST(Cp1251Test, CharacterOutsideTheCodePageIsWrittenAsReference) {
  struct Case {
    std::u16string text;
    std::string bytes;
  };
  const Case cases[] = {
      {u"\u4E2D", "&#20013;"},
      {u"a\u4E2Db", "a&#20013;b"},
      {u"\U0001F600", "&#128512;"},                // a surrogate pair is one code point
      {u"\U0010FFFF", "&#1114111;"},               // the longest reference
      {std::u16string(1, u'\xD83D'), "&#55357;"},  // a lone high surrogate
      {std::u16string(1, u'\xDE00') + u"x", "&#56832;x"},
      {std::u16string(1, u'\xD83D') + u"\u0410", "&#55357;\xC0"},
      {u"\u00E9\u00E9\u00E9", "&#233;&#233;&#233;"},  // longer than the text itself
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeCp1251(c.text), c.bytes) << c.bytes;
}

TEST(Cp1251Test, EncodeAppends) {
  std::string out = "<";
  EncodeCp1251(u"Фильм\u4E2D", out);
  EXPECT_EQ(out, "<\xD4\xE8\xEB\xFC\xEC&#20013;");
}

TEST(Cp1251Test, CodeOfACharacter) {
  EXPECT_EQ(Cp1251Code(u'А'), 192);
  EXPECT_EQ(Cp1251Code(u'A'), 65);
  EXPECT_EQ(Cp1251Code(u'\u0098'), 0x98);
  EXPECT_EQ(Cp1251Code(u'\u4E2D'), std::nullopt);
  EXPECT_EQ(Cp1251Code(u'\u00E9'), std::nullopt);
  EXPECT_EQ(Cp1251Code(u'\xD83D'), std::nullopt);
}

TEST(Utf8Test, ConvertsBothWays) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"Фильм", u"Фильм"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(Utf8(c.utf16), c.utf8) << c.utf8;
  }
}

TEST(Utf8Test, BytesThatAreNotUtf8StandForThemselves) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  // A failed sequence gives up only its first byte, and decoding resumes at the next one. In E2 82
  // x, E2 is stray, then 82 is tried alone and is stray too, and x stays an ordinary letter.
  const Case cases[] = {
      {"a\xFF", u"a\xDCFF"},
      {"\xC0\xAF", u"\xDCC0\xDCAF"},                      // overlong form of "/"
      {"\xE2\x82", u"\xDCE2\xDC82"},                      // cut short
      {"\xE2\x82x", u"\xDCE2\xDC82x"},                    // broken by an ASCII byte
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},            // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},  // beyond U+10FFFF
      {"\xCF\xF0\xE8", u"\xDCCF\xDCF0\xDCE8"},            // Windows-1251 bytes
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16(c.utf8), c.utf16);
}

TEST(Utf8Test, LoneSurrogateBecomesReplacementCharacter) {
  // The literals are split because b is a hexadecimal digit and would otherwise be read as part of
  // the escape before it.
  EXPECT_EQ(Utf8(u"a\xDCFF"
                 u"b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(Utf8(std::u16string(1, u'\xD83D')), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace orvandex
