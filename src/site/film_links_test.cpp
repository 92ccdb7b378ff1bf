// Every link to a film page leads to that page when a browser follows it, whatever characters
// the page's file name holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/codec.h"
#include "platform/paths.h"
#include "test_support/test_site.h"

namespace orvandex {
namespace {

using test_support::DirectorLine;
using test_support::GenreLine;
using test_support::QualityLine;
using test_support::TestSite;
using test_support::TitleLine;

namespace fs = std::filesystem;

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// What a browser makes of the value of an href attribute on its way to a file, as the bytes of
// the path it asks for: blanks at the end of the value are trimmed (it starts with "../files/"),
// character references are decoded, the fragment and the query are cut off, a backslash is
// taken as "/", the characters are sent as UTF-8, and "%XX" escapes are decoded.
std::string FollowedPath(std::u16string_view href) {
  href = href.substr(0, href.find_last_not_of(u' ') + 1);
  std::u16string value;
  for (size_t i = 0; i < href.size(); ++i) {
    if (href.substr(i).starts_with(u"&amp;")) {
      value += u'&';
      i += 4;
    } else if (href.substr(i).starts_with(u"&#")) {
      const size_t end = href.find(u';', i);
      value += static_cast<char16_t>(std::stoi(Utf8(href.substr(i + 2, end - i - 2))));
      i = end;
    } else {
      value += href[i] == u'\\' ? u'/' : href[i];
    }
  }
  const std::string sent = Utf8(value.substr(0, value.find_first_of(u"#?")));
  std::string path;
  for (size_t i = 0; i < sent.size(); ++i) {
    if (sent[i] == '%' && i + 2 < sent.size() && HexValue(sent[i + 1]) >= 0 &&
        HexValue(sent[i + 2]) >= 0) {
      path += static_cast<char>(HexValue(sent[i + 1]) * 16 + HexValue(sent[i + 2]));
      i += 2;
    } else {
      path += sent[i];
    }
  }
  return path;
}

TEST(FilmLinksTest, EveryLinkLeadsToItsFilmPage) {
  struct Name {
    const char* name;  // UTF-8, or on POSIX any bytes
    bool posix_only;   // Windows allows no such name
  };
  const Name names[] = {
      {"plain name.html", false},  {"part#2.html", false},    {"100%.html", false},
      {"100%25.html", false},                                // looks like an escape already
      {"tom&jerry.html", false},   {"a&amp;b.html", false},  // looks like a character reference
      {"&#1071;.html", false},     {"Фильм № 5.html", false}, {"say \"hi\".html", true},
      {"what?.html", true},        {"tab\there.html", true},  {"line\nfeed.html", true},
      {"back\\slash.html", true},                    // a folder separator to a browser
      {"caf\xE9 \xFF.html", true},                   // bytes that are no UTF-8
      {" film2.html", false},      {"film ", true},  // blanks at the ends
  };
  TestSite site;
  std::set<std::u16string> pages;
  for (const Name& n : names) {
    if (n.posix_only && NativePathForm() == PathForm::kWindows) continue;
    pages.insert(Utf16(n.name));
    site.AddFilm(n.name, {TitleLine(u"ФИЛЬМ"), QualityLine(u"0"), DirectorLine(u"Режиссер"),
                          GenreLine(u"Драма")});
  }
  site.Run();

  const std::u16string start = u"href=\"../files/";
  for (const auto& entry : fs::directory_iterator(site.folder().path() / "indexes")) {
    const std::string page_name = entry.path().filename().string();
    const std::u16string page = DecodeCp1251(site.folder().Read("indexes/" + page_name));
    std::set<std::u16string> reached;
    for (size_t at = page.find(start); at != std::u16string::npos; at = page.find(start, at)) {
      at += start.size();
      const size_t end = page.find(u'"', at);
      ASSERT_NE(end, std::u16string::npos) << page_name;
      const std::u16string href = page.substr(at, end - at);
      for (char16_t c : href) EXPECT_GE(c, 0x20) << page_name << ": a control character";
      const std::string name = FollowedPath(href);
      EXPECT_TRUE(fs::exists(site.folder().path() / "files" /
                             fs::path(std::u8string(name.begin(), name.end()))))
          << page_name << ": " << Utf8(href) << " leads to " << name;
      // The names as the folder listing gives them.
      reached.insert(Utf16(name));
    }
    // The pages that list every film reach every film page.
    if (page_name == "ask.html" || page_name == "0_21_f.html" || page_name == "0_0.html" ||
        page_name == "000_0.html") {
      EXPECT_EQ(reached, pages) << page_name;
    }
  }
}

}  // namespace
}  // namespace orvandex
