/*
 * Runs a table of names through ReservedOnWindows and compares each answer with the expected one,
 * with near misses beside the matches, so that a device rule grown too wide fails as well as one
 * grown too narrow.
 */
#include "check/reserved_name.h"

#include <gtest/gtest.h>

#include "platform/codec.h"

namespace orvandex {
namespace {

TEST(ReservedNameTest, DeviceNamesBeforeTheFirstDotAndFinalDotsAndBlanks) {
  struct Case {
    const char16_t* name;
    ReservedName reserved;
  };
  // Some rows hold the order of the tests and the place of the cut: "con." also ends in a dot, but
  // the device answer wins; "CON .html" keeps its blank before the dot, so it equals no device,
  // and its own last character is "l".
  const Case cases[] = {
      {u"CON.html", ReservedName::kDeviceName},
      {u"con.html", ReservedName::kDeviceName},
      {u"Prn.html", ReservedName::kDeviceName},
      {u"aux.tar.gz", ReservedName::kDeviceName},
      {u"NUL", ReservedName::kDeviceName},  // no dot: the whole name
      {u"COM1.html", ReservedName::kDeviceName},
      {u"com9.html", ReservedName::kDeviceName},
      {u"LPT5.html", ReservedName::kDeviceName},
      {u"COM\u00B9.html", ReservedName::kDeviceName},  // superscript one
      {u"lpt\u00B2.html", ReservedName::kDeviceName},
      {u"LPT\u00B3", ReservedName::kDeviceName},
      {u"con.", ReservedName::kDeviceName},
      {u"COM0.html", ReservedName::kNone},
      {u"COM10.html", ReservedName::kNone},
      {u"COM\u2074.html", ReservedName::kNone},  // superscript four
      {u"LPT.html", ReservedName::kNone},
      {u"CONSOLE.html", ReservedName::kNone},
      {u"icon.html", ReservedName::kNone},
      {u"CON_1.html", ReservedName::kNone},
      {u"CON .html", ReservedName::kNone},
      {u"film.CON", ReservedName::kNone},
      {u".html", ReservedName::kNone},
      {u"\u0421ON.html", ReservedName::kNone},  // a Cyrillic С
      {u"film.", ReservedName::kFinalDot},
      {u"film.html.", ReservedName::kFinalDot},
      {u"film ", ReservedName::kFinalBlank},
      {u"film.html ", ReservedName::kFinalBlank},
      {u"film\u00A0", ReservedName::kNone},  // a no-break blank stays
      {u"solyaris_1972.html", ReservedName::kNone},
  };
  for (const Case& c : cases) {
    // A mismatch does not end the loop, so one run shows every failing row; the name in the
    // message tells them apart.
    EXPECT_EQ(ReservedOnWindows(c.name), c.reserved) << Utf8(c.name);
  }
}

}  // namespace
}  // namespace orvandex
