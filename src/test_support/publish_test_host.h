// PublishTestHost: the loopback FTPES host (pure-ftpd, TLS required) that the window tests
// publish to. A POSIX test program starts a server of its own; a Windows test program under Wine
// takes the one that the Linux side started for it and named in ORVANDEX_TEST_FTP_HOST (see
// with_loopback_ftp_main.cpp). Each test publishes into a folder of its own under the user's root.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace orvandex::test_support {

// The environment variable that hands a host to a test program: "PORT USER PASSWORD DISK CA",
// separated by single spaces, DISK (the user's root) and CA (the certificate file) as Linux paths.
inline constexpr const char* kTestFtpHostVariable = "ORVANDEX_TEST_FTP_HOST";

class PublishTestHost {
 public:
  // Starts (POSIX) or takes (Windows) the host; nullptr with `why` set when there is none (a
  // Windows test program run without the Linux side, or pure-ftpd missing): the test skips.
  static std::unique_ptr<PublishTestHost> Get(std::string* why);
  virtual ~PublishTestHost() = default;

  // "ftpes://localhost:PORT/<folder>", without the user, for a folder under the user's root. A
  // name, which the certificate names too: Wine's TLS matches no address to the certificate's.
  virtual std::string Address(const std::string& folder) const = 0;
  virtual const std::string& user() const = 0;
  virtual const std::string& password() const = 0;
  // A certificate file (PEM) that trusts the server's self-signed certificate, in this
  // program's path form.
  virtual std::u16string ca_file() const = 0;
  // Where the host keeps `folder`'s files on this machine, to compare them with the site.
  virtual std::filesystem::path Disk(const std::string& folder) const = 0;
};

}  // namespace orvandex::test_support
