/*
 * Checks the manifest's text from both directions: the exact bytes that FormatManifest writes, the
 * way back through ParseManifest for awkward names, and the refusal of damaged texts. The refusals
 * are a table of texts with the message expected for each, so they also fix which check catches a
 * fault first and which line number it reports. All of it works on strings in memory, with no
 * files or host.
 */
#include "publish/manifest.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"

namespace orvandex {
namespace {

// Round brackets matter: they give 64 times "a", while braces would make a string of two
// characters, the one with code 64 and "a".
const std::string kHashA(64, 'a');
const std::string kHashB = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST(ManifestTest, FormatsOneLinePerFileInPathOrder) {
  // Listed out of order on purpose; the map sorts them by bytes, so "100%.html" is written first.
  // Its size is the largest that uint64_t holds, the others include 0.
  const Manifest manifest = {
      {"index.html", {1234, kHashA}},
      {"files/a b.html", {0, kHashB}},
      {"100%.html", {18446744073709551615u, kHashA}},
  };
  EXPECT_EQ(FormatManifest(manifest), "orvandex published 1\n" + kHashA +
                                          " 18446744073709551615 100%25.html\n" + kHashB +
                                          " 0 files/a%20b.html\n" + kHashA + " 1234 index.html\n");
  // With no files the first line is still written, so the text is never empty.
  EXPECT_EQ(FormatManifest({}), "orvandex published 1\n");
}

TEST(ManifestTest, EveryNameReadsBackAsItWas) {
  // Names that would break a line or be mistaken for an escape if written raw. "files/%41.html" is
  // written as "files/%2541.html" and has to come back with its "%41", not as "files/A.html". The
  // bytes 0x80 and 0xFF are written as they are, since only 0x7F, "%" and the bytes up to 0x20 are
  // encoded.
  const std::string names[] = {
      "files/a.html",
      ".htaccess",
      "my site/a b.html",
      "100%.html",
      "files/%41.html",  // a name that holds what looks like an escape
      "tab\there/new\nline\r.html",
      std::string("\x01\x1f\x7f\x80\xff", 5),  // bytes of no UTF-8 on a POSIX file system
      "files/фильм «Ёлки».html",
      "a/b/c/d/e.png",
  };
  Manifest manifest;
  uint64_t size = 0;
  // Each name gets its own size, 0 to 8, so an entry read back under another's name shows even
  // though all share one hash.
  for (const std::string& name : names) manifest[name] = {size++, kHashB};
  const std::string text = FormatManifest(manifest);
  // One line per file whatever its name, and one for the format.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::size(names) + 1);
  const Manifest again = ParseManifest(text, "example.org");
  // Equal counts, together with every name being found below, mean that nothing was added either.
  ASSERT_EQ(again.size(), manifest.size());
  for (const auto& [path, file] : manifest) {
    // Asserted before the calls of at(), which would throw for a missing name and end the test
    // without saying which.
    ASSERT_TRUE(again.contains(path)) << path;
    EXPECT_EQ(again.at(path).size, file.size) << path;
    EXPECT_EQ(again.at(path).sha256, file.sha256) << path;
  }
}

TEST(ManifestTest, ReadsEscapesInEitherCase) {
  // PercentEncoded writes upper-case digits and leaves "/" alone, so this text is one the reader
  // accepts without FormatManifest ever writing it. The decoded "/" separates parts like any
  // other, and the path is checked as "a", "b" and "c d".
  const Manifest manifest =
      ParseManifest("orvandex published 1\n" + kHashA + " 5 a%2fb%2Fc%20d\n", "h");
  ASSERT_EQ(manifest.size(), 1u);
  EXPECT_EQ(manifest.begin()->first, "a/b/c d");
}

// Each row holds one fault, and the checks run in a fixed order: the line's end, the hash, the
// size, the path's raw bytes, its escapes, its parts, then its place after the path before. A
// row's message therefore tells how far the reader got.
TEST(ManifestTest, RefusesEveryTextThatItDidNotWrite) {
  struct Damaged {
    std::string text;
    std::string what;
  };
  const std::string first = "orvandex published 1\n";
  const std::string line = kHashA + " 10 files/a.html\n";
  // Some rows turn on a single character. Two spaces after the hash leave an empty size between
  // them, so the size is blamed, not the path. A "\r" before the "\n" stays part of the line: it
  // spoils the first line, and in a path it is a byte that had to be encoded. 18446744073709551616
  // is one more than uint64_t holds.
  const Damaged kDamaged[] = {
      {"", "its first line is not \"orvandex published 1\""},
      {"orvandex published 2\n", "its first line is not \"orvandex published 1\""},
      {"orvandex published 1\r\n", "its first line is not \"orvandex published 1\""},
      {"<html>\n", "its first line is not \"orvandex published 1\""},
      {"orvandex published 1", "line 1: the line has no end (the text is cut short)"},
      {first + kHashA + " 10 files/a.htm", "line 2: the line has no end (the text is cut short)"},
      {first + "\n", "line 2: no SHA-256 of 64 lower-case hexadecimal digits"},
      {first + kHashA.substr(1) + " 10 a\n",
       "line 2: no SHA-256 of 64 lower-case hexadecimal digits"},
      {first + kHashA + "a 10 a\n", "line 2: no SHA-256 of 64 lower-case hexadecimal digits"},
      {first + std::string(64, 'A') + " 10 a\n",
       "line 2: no SHA-256 of 64 lower-case hexadecimal digits"},
      {first + std::string(63, 'a') + "g 10 a\n",
       "line 2: no SHA-256 of 64 lower-case hexadecimal digits"},
      {first + kHashA + "\n", "line 2: no size"},
      {first + kHashA + " 10\n", "line 2: no path"},
      {first + kHashA + " 10 \n", "line 2: a path that names no file a publish sends"},
      {first + kHashA + "  10 a\n", "line 2: the size is no decimal number"},
      {first + kHashA + " ten a\n", "line 2: the size is no decimal number"},
      {first + kHashA + " -1 a\n", "line 2: the size is no decimal number"},
      {first + kHashA + " +1 a\n", "line 2: the size is no decimal number"},
      {first + kHashA + " 010 a\n", "line 2: the size is no decimal number"},
      {first + kHashA + " 18446744073709551616 a\n", "line 2: the size is larger than any file's"},
      {first + kHashA + " 99999999999999999999999 a\n",
       "line 2: the size is larger than any file's"},
      {first + kHashA + " 10 a b\n", "line 2: a byte in the path that should have been encoded"},
      {first + kHashA + " 10 a\r\n", "line 2: a byte in the path that should have been encoded"},
      {first + kHashA + " 10 a%2\n",
       "line 2: a \"%\" in the path without the two hexadecimal digits of a byte"},
      {first + kHashA + " 10 a%g0\n",
       "line 2: a \"%\" in the path without the two hexadecimal digits of a byte"},
      {first + kHashA + " 10 a%00\n",
       "line 2: a \"%\" in the path without the two hexadecimal digits of a byte"},
      // Names that would lead a delete out of the publish folder, or onto the program's own
      // files there.
      {first + kHashA + " 10 ../a.html\n", "line 2: a path that names no file a publish sends"},
      {first + kHashA + " 10 files/../../a\n", "line 2: a path that names no file a publish sends"},
      {first + kHashA + " 10 %2E%2E/a\n", "line 2: a path that names no file a publish sends"},
      {first + kHashA + " 10 /etc/passwd\n", "line 2: a path that names no file a publish sends"},
      {first + kHashA + " 10 files//a\n", "line 2: a path that names no file a publish sends"},
      {first + kHashA + " 10 files/\n", "line 2: a path that names no file a publish sends"},
      {first + kHashA + " 10 ./a\n", "line 2: a path that names no file a publish sends"},
      {first + kHashA + " 10 .orvandex-published\n",
       "line 2: a path that names no file a publish sends"},
      {first + kHashA + " 10 files/.orvandex-1-2-3.tmp\n",
       "line 2: a path that names no file a publish sends"},
      {first + line + line, "line 3: a path listed a second time"},
      {first + kHashA + " 10 files/b.html\n" + line, "line 3: out of path order"},
  };
  for (const Damaged& damaged : kDamaged) {
    try {
      ParseManifest(damaged.text, "example.org");
      // Reports a text that was accepted and lets the loop go on, so one such row does not hide
      // the rest.
      ADD_FAILURE() << "read: " << damaged.text;
    } catch (const Error& error) {
      // The whole message is compared, from the name passed in to the line number, so a row cannot
      // pass by failing for another reason.
      EXPECT_EQ(
          error.what(),
          "example.org: .orvandex-published is not a manifest this program reads: " + damaged.what)
          << damaged.text;
    }
  }
}

// The first line alone gives an empty manifest, not an error. A publish plan tells it apart from
// having no manifest, which means a first publish.
TEST(ManifestTest, AManifestOfNoFilesIsOne) {
  EXPECT_TRUE(ParseManifest("orvandex published 1\n", "h").empty());
}

}  // namespace
}  // namespace orvandex
