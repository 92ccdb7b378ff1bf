#include "publish/host_address.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/error.h"
#include "publish/percent_encoding.h"

namespace orvandex {

namespace {

struct KnownScheme {
  Scheme scheme;
  std::string_view name;
  int port;
};

constexpr std::array<KnownScheme, 4> kKnownSchemes = {{
    {Scheme::kFtpes, "ftpes", 21},
    {Scheme::kFtps, "ftps", 990},
    {Scheme::kSftp, "sftp", 22},
    {Scheme::kFtp, "ftp", 21},
}};

constexpr std::string_view kSchemeEnd = "://";
constexpr std::string_view kPasswordMask = "****";
constexpr int kHighestPort = 65535;

const KnownScheme& Known(Scheme scheme) {
  return *std::find_if(kKnownSchemes.begin(), kKnownSchemes.end(),
                       [&](const KnownScheme& known) { return known.scheme == scheme; });
}

// "ftpes://, ftps://, sftp:// or ftp://", for the message about an unknown scheme.
std::string KnownSchemesText() {
  std::string text;
  for (size_t k = 0; k < kKnownSchemes.size(); ++k) {
    if (k > 0) text += k + 1 == kKnownSchemes.size() ? " or " : ", ";
    text += std::string(kKnownSchemes[k].name) + std::string(kSchemeEnd);
  }
  return text;
}

// The URL as a message may show it: a password written into it is masked, so that an error
// about it does not repeat it.
std::string MaskedUrl(std::string_view url) {
  const size_t scheme_end = url.find(kSchemeEnd);
  if (scheme_end == std::string_view::npos) return std::string(url);
  const size_t authority = scheme_end + kSchemeEnd.size();
  const size_t authority_end = std::min(url.find_first_of("/?#", authority), url.size());
  const size_t at = url.substr(0, authority_end).rfind('@');
  if (at == std::string_view::npos || at < authority) return std::string(url);
  const size_t colon = url.substr(0, at).find(':', authority);
  if (colon == std::string_view::npos) return std::string(url);
  return std::string(url.substr(0, colon + 1)) + std::string(kPasswordMask) +
         std::string(url.substr(at));
}

class UrlReader {
 public:
  explicit UrlReader(std::string_view url) : url_(url) {}

  [[noreturn]] void Fail(std::string_view what) const {
    throw Error("--to " + MaskedUrl(url_) + ": " + std::string(what));
  }

  // `text` with each "%XX" replaced by its byte.
  std::string Decoded(std::string_view text) const {
    PercentFault fault;
    std::string decoded = PercentDecoded(text, fault);
    if (fault == PercentFault::kBadEscape)
      Fail("a \"%\" that two hexadecimal digits do not follow");
    if (fault == PercentFault::kNulByte) Fail("\"%00\", a byte that no name holds");
    return decoded;
  }

  Scheme ReadScheme(std::string_view name) const {
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const KnownScheme& known : kKnownSchemes) {
      if (lower == known.name) return known.scheme;
    }
    Fail("not a URL of a known scheme: write " + KnownSchemesText());
  }

  int ReadPort(std::string_view digits) const {
    const bool all_digits =
        !digits.empty() && digits.size() <= 5 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    const int port = all_digits ? std::stoi(std::string(digits)) : 0;
    if (port < 1 || port > kHighestPort) {
      Fail("the port \"" + std::string(digits) + "\" is not a number from 1 to 65535");
    }
    return port;
  }

  // The host and port of "host", "host:port", "[v6]" or "[v6]:port".
  void ReadHostAndPort(std::string_view text, HostAddress& address) const {
    std::string_view rest;
    if (!text.empty() && text.front() == '[') {
      const size_t close = text.find(']');
      if (close == std::string_view::npos) Fail("a \"[\" without its \"]\" around the address");
      address.host = std::string(text.substr(1, close - 1));
      if (address.host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos ||
          address.host.find(':') == std::string::npos) {
        Fail("\"" + address.host + "\" in brackets is no IPv6 address");
      }
      rest = text.substr(close + 1);
      if (!rest.empty() && rest.front() != ':') Fail("text after the \"]\" of the address");
    } else {
      const size_t colon = text.find(':');
      address.host = std::string(text.substr(0, colon));
      if (colon != std::string_view::npos) rest = text.substr(colon);
      const bool bad = std::any_of(address.host.begin(), address.host.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == '[' || c == ']' ||
               c == '%';
      });
      if (bad) Fail("\"" + address.host + "\" is no host name");
    }
    if (address.host.empty()) Fail("no host");
    address.port = rest.empty() ? DefaultPort(address.scheme) : ReadPort(rest.substr(1));
  }

  HostAddress Read() const {
    const size_t scheme_end = url_.find(kSchemeEnd);
    if (scheme_end == std::string_view::npos) {
      Fail("not a URL of a known scheme: write " + KnownSchemesText());
    }
    HostAddress address;
    address.scheme = ReadScheme(url_.substr(0, scheme_end));
    const std::string_view rest = url_.substr(scheme_end + kSchemeEnd.size());
    if (rest.find_first_of("?#") != std::string_view::npos) {
      Fail("a query or fragment (\"?\" or \"#\"), which names no folder");
    }
    const size_t authority_end = std::min(rest.find('/'), rest.size());
    std::string_view authority = rest.substr(0, authority_end);
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
      const std::string_view user = authority.substr(0, at);
      if (user.find(':') != std::string_view::npos) {
        Fail(
            "a password in the URL; the password is never taken from the command line (set "
            "ORVANDEX_PASSWORD, or let the program ask for it)");
      }
      if (user.empty()) Fail("an \"@\" without a user name before it");
      address.user = Decoded(user);
      authority = authority.substr(at + 1);
    }
    ReadHostAndPort(authority, address);
    address.folder = Decoded(rest.substr(authority_end));
    if (!address.folder.empty() && address.folder.back() == '/') address.folder.pop_back();
    return address;
  }

 private:
  std::string_view url_;
};

// `text` with the bytes that would end its part of a URL ("?", "#" and those of `also` besides
// the ones always encoded), or that no URL holds as they are, written as "%XX"; other bytes
// (letters of any alphabet in UTF-8 too) stay as they are.
std::string Encoded(std::string_view text, std::string_view also) {
  return PercentEncoded(text, std::string("?#") + std::string(also));
}

}  // namespace

std::string_view SchemeName(Scheme scheme) { return Known(scheme).name; }

int DefaultPort(Scheme scheme) { return Known(scheme).port; }

HostAddress ParseHostAddress(std::string_view url) { return UrlReader(url).Read(); }

std::string HostAddress::Name() const {
  const bool v6 = host.find(':') != std::string::npos;
  const std::string shown = v6 ? "[" + host + "]" : host;
  return port == DefaultPort(scheme) ? shown : shown + ":" + std::to_string(port);
}

std::string HostAddress::Url() const {
  std::string url = std::string(SchemeName(scheme)) + std::string(kSchemeEnd);
  if (!user.empty()) url += Encoded(user, "@:/") + "@";
  return url + Name() + Encoded(folder, "");
}

std::string CredentialName(const HostAddress& address) {
  const bool ipv6 = address.host.find(':') != std::string::npos;
  return std::string(SchemeName(address.scheme)) + "://" + (ipv6 ? "[" : "") + address.host +
         (ipv6 ? "]" : "") + ":" + std::to_string(address.port);
}

}  // namespace orvandex
