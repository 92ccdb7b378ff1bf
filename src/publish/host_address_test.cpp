#include "publish/host_address.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"

namespace orvandex {
namespace {

struct ReadAddress {
  std::string_view url;
  Scheme scheme;
  std::string_view host;
  int port;
  std::string_view user;
  std::string_view folder;
  std::string_view url_again;  // Url(): no trailing "/", the port only when not the scheme's own
  std::string_view name;
};

const ReadAddress kReadAddresses[] = {
    {"ftpes://example.org", Scheme::kFtpes, "example.org", 21, "", "", "ftpes://example.org",
     "example.org"},
    {"ftps://example.org/", Scheme::kFtps, "example.org", 990, "", "", "ftps://example.org",
     "example.org"},
    {"sftp://anna@example.org/~/www/", Scheme::kSftp, "example.org", 22, "anna", "/~/www",
     "sftp://anna@example.org/~/www", "example.org"},
    {"ftp://anna@example.org:2121/www", Scheme::kFtp, "example.org", 2121, "anna", "/www",
     "ftp://anna@example.org:2121/www", "example.org:2121"},
    {"sftp://user@host:2222/www", Scheme::kSftp, "host", 2222, "user", "/www",
     "sftp://user@host:2222/www", "host:2222"},
    // The scheme's own port written out is the same address.
    {"ftpes://h:21/a", Scheme::kFtpes, "h", 21, "", "/a", "ftpes://h/a", "h"},
    {"FTPES://h/a", Scheme::kFtpes, "h", 21, "", "/a", "ftpes://h/a", "h"},
    {"ftpes://h:1/a", Scheme::kFtpes, "h", 1, "", "/a", "ftpes://h:1/a", "h:1"},
    {"ftpes://h:65535/a", Scheme::kFtpes, "h", 65535, "", "/a", "ftpes://h:65535/a", "h:65535"},
    {"ftpes://[::1]:2121/site", Scheme::kFtpes, "::1", 2121, "", "/site", "ftpes://[::1]:2121/site",
     "[::1]:2121"},
    {"sftp://[fe80::1]/", Scheme::kSftp, "fe80::1", 22, "", "", "sftp://[fe80::1]", "[fe80::1]"},
    // A user name that holds an "@" (a hosting account named after a mail address) and a folder
    // with a space, a "%" and Cyrillic letters, written encoded or as they are.
    {"ftpes://anna%40mail.ru@h/my%20site/%25/%D1%81%D0%B0%D0%B9%D1%82", Scheme::kFtpes, "h", 21,
     "anna@mail.ru", "/my site/%/сайт", "ftpes://anna%40mail.ru@h/my%20site/%25/сайт", "h"},
    {"ftpes://h/сайт", Scheme::kFtpes, "h", 21, "", "/сайт", "ftpes://h/сайт", "h"},
    {"ftpes://a@b@h/x", Scheme::kFtpes, "h", 21, "a@b", "/x", "ftpes://a%40b@h/x", "h"},
};

TEST(HostAddressTest, ReadsEveryPart) {
  for (const ReadAddress& row : kReadAddresses) {
    SCOPED_TRACE(row.url);
    const HostAddress address = ParseHostAddress(row.url);
    EXPECT_EQ(address.scheme, row.scheme);
    EXPECT_EQ(address.host, row.host);
    EXPECT_EQ(address.port, row.port);
    EXPECT_EQ(address.user, row.user);
    EXPECT_EQ(address.folder, row.folder);
    EXPECT_EQ(address.Url(), row.url_again);
    EXPECT_EQ(address.Name(), row.name);
    // What the settings keep reads back as the same address.
    const HostAddress again = ParseHostAddress(address.Url());
    EXPECT_EQ(again.scheme, address.scheme);
    EXPECT_EQ(again.host, address.host);
    EXPECT_EQ(again.port, address.port);
    EXPECT_EQ(again.user, address.user);
    EXPECT_EQ(again.folder, address.folder);
  }
}

TEST(HostAddressTest, UrlEncodesWhatWouldEndItsPart) {
  HostAddress address;
  address.scheme = Scheme::kSftp;
  address.host = "h";
  address.port = 22;
  address.user = "a:b/c";
  address.folder = "/x?y#z\n";
  EXPECT_EQ(address.Url(), "sftp://a%3Ab%2Fc@h/x%3Fy%23z%0A");
  const HostAddress again = ParseHostAddress(address.Url());
  EXPECT_EQ(again.user, address.user);
  EXPECT_EQ(again.folder, address.folder);
}

TEST(HostAddressTest, SchemesAndTheirPorts) {
  EXPECT_EQ(SchemeName(Scheme::kFtpes), "ftpes");
  EXPECT_EQ(SchemeName(Scheme::kFtps), "ftps");
  EXPECT_EQ(SchemeName(Scheme::kSftp), "sftp");
  EXPECT_EQ(SchemeName(Scheme::kFtp), "ftp");
  EXPECT_EQ(DefaultPort(Scheme::kFtpes), 21);
  EXPECT_EQ(DefaultPort(Scheme::kFtps), 990);
  EXPECT_EQ(DefaultPort(Scheme::kSftp), 22);
  EXPECT_EQ(DefaultPort(Scheme::kFtp), 21);
}

std::string ErrorOf(std::string_view url) {
  try {
    ParseHostAddress(url);
  } catch (const Error& error) {
    return error.what();
  }
  return "(no error)";
}

TEST(HostAddressTest, APasswordIsRefusedWithoutBeingRepeated) {
  const std::string expected =
      "--to ftpes://anna:****@example.org/www: a password in the URL; the password is never "
      "taken from the command line (set ORVANDEX_PASSWORD, or let the program ask for it)";
  EXPECT_EQ(ErrorOf("ftpes://anna:secret@example.org/www"), expected);
  EXPECT_EQ(ErrorOf("ftpes://anna:s@cr:et@example.org/www"), expected);
  EXPECT_NE(ErrorOf("sftp://anna:@h/").find("a password in the URL"), std::string::npos);
}

TEST(HostAddressTest, AnUnknownSchemeListsTheKnownOnes) {
  const std::string known =
      ": not a URL of a known scheme: write ftpes://, ftps://, sftp:// or ftp://";
  EXPECT_EQ(ErrorOf("http://example.org/"), "--to http://example.org/" + known);
  EXPECT_EQ(ErrorOf("example.org/www"), "--to example.org/www" + known);
  EXPECT_EQ(ErrorOf("ftpes:/example.org"), "--to ftpes:/example.org" + known);
}

TEST(HostAddressTest, WhatIsWrongIsNamed) {
  struct Wrong {
    std::string_view url;
    std::string_view what;
  };
  const Wrong kWrong[] = {
      {"ftpes://", "no host"},
      {"ftpes:///www", "no host"},
      {"ftpes://anna@/www", "no host"},
      {"ftpes://@h/www", "an \"@\" without a user name before it"},
      {"ftpes://h:/www", "the port \"\" is not a number from 1 to 65535"},
      {"ftpes://h:0/www", "the port \"0\" is not a number from 1 to 65535"},
      {"ftpes://h:65536/www", "the port \"65536\" is not a number from 1 to 65535"},
      {"ftpes://h:99999999999/www", "the port \"99999999999\" is not a number from 1 to 65535"},
      {"ftpes://h:21a/www", "the port \"21a\" is not a number from 1 to 65535"},
      {"ftpes://h:-21/www", "the port \"-21\" is not a number from 1 to 65535"},
      {"ftpes://[::1/www", "a \"[\" without its \"]\" around the address"},
      {"ftpes://[::1]x/www", "text after the \"]\" of the address"},
      {"ftpes://[example.org]/www", "\"example.org\" in brackets is no IPv6 address"},
      {"ftpes://ex ample.org/www", "\"ex ample.org\" is no host name"},
      {"ftpes://h/www?x=1", "a query or fragment (\"?\" or \"#\"), which names no folder"},
      {"ftpes://h/www#top", "a query or fragment (\"?\" or \"#\"), which names no folder"},
      {"ftpes://h/a%2", "a \"%\" that two hexadecimal digits do not follow"},
      {"ftpes://h/a%zz", "a \"%\" that two hexadecimal digits do not follow"},
      {"ftpes://a%g1@h/", "a \"%\" that two hexadecimal digits do not follow"},
      {"ftpes://h/a%00b", "\"%00\", a byte that no name holds"},
  };
  for (const Wrong& wrong : kWrong) {
    EXPECT_EQ(ErrorOf(wrong.url),
              "--to " + std::string(wrong.url) + ": " + std::string(wrong.what));
  }
}

}  // namespace
}  // namespace orvandex
