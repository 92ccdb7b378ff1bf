// HostAddress: where a site is published, as the user writes it in --to: a URL whose scheme
// names the protocol, with the user, the port and the folder on the host. The password never
// stands in it.
#pragma once

#include <string>
#include <string_view>

namespace orvandex {

enum class Scheme {
  kFtpes,  // FTP with explicit TLS (AUTH TLS), refused when the server does not offer it
  kFtps,   // FTP over implicit TLS
  kSftp,   // SSH's file transfer
  kFtp,    // plain FTP: only with --plain-ftp
};

struct HostAddress {
  Scheme scheme = Scheme::kFtpes;
  std::string host;  // a name or an address, as written (IPv6 without brackets)
  int port = 0;      // the scheme's own port when the URL names none
  std::string user;  // decoded; empty when the URL names none
  // The folder on the host, as the URL's path after the host, percent-decoded, without its last
  // "/": FTP paths count from the login folder, SFTP paths from the root ("/~/" for the home).
  std::string folder;

  // The URL again, without a password: "sftp://user@host:2222/www". Stored in the settings.
  std::string Url() const;
  // "host" or "host:port" when the port is not the scheme's own: how messages name the host.
  std::string Name() const;
};

// Reads a --to URL. Throws Error saying what is wrong: an unknown scheme (the known ones listed),
// no host, a bad port, a password written into it (which the command line must never carry),
// a query or fragment.
HostAddress ParseHostAddress(std::string_view url);

std::string_view SchemeName(Scheme scheme);
// The name under which the system's credential store keeps the password of `address`'s user:
// scheme, host and port ("ftpes://[::1]:21" for an IPv6 address).
std::string CredentialName(const HostAddress& address);
int DefaultPort(Scheme scheme);

}  // namespace orvandex
