// Real file servers for the publish tests, started on free loopback ports and stopped (by their
// process id) when the object goes: pure-ftpd with TLS required, a virtual user, a chroot and a
// passive port range; and OpenSSH's sshd with a config of its own, for SFTP with a test key.
// Each serves a fresh temporary folder, which the test may look into as the host's disk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvandex::test_support {

class FtpServer {
 public:
  struct Options {
    bool require_tls = true;        // -Y 2; false serves plain FTP too
    bool implicit_tls = false;      // serve ftps:// (implicit TLS) instead of AUTH TLS
    bool offer_tls = true;          // false: -Y 0, a server that answers no AUTH TLS
    bool forbid_dot_files = false;  // -x: the user may not write names that begin with "."
    // The virtual user's quota of bytes (pure-pw's -N, counted in bytes); 0: none. The server
    // answers a store that would exceed it with 552 and keeps no part of the file.
    uint64_t quota_bytes = 0;
  };
  // Starts the server and waits until it answers; fails the test (GTEST_SKIP when pure-ftpd is
  // not installed) otherwise.
  static std::unique_ptr<FtpServer> Start(Options options);
  static std::unique_ptr<FtpServer> Start() { return Start(Options()); }
  ~FtpServer();  // stops the server

  int port() const;
  const std::string& user() const;      // the virtual user
  const std::string& password() const;  // its password
  const std::string& folder() const;    // the user's chroot on this machine, ending in "/"
  // A certificate file (PEM) that trusts the server's self-signed certificate, which names
  // DNS:localhost and IP:127.0.0.1.
  const std::string& ca_file() const;
  // The paths (relative to the user's folder) of every file stored so far, in order, from the
  // server's transfer log: one entry per STOR.
  std::vector<std::string> StoredPaths() const;
  // "ftpes://user@localhost:PORT/<folder>" for a folder under the user's root ("" for the root).
  std::string Url(const std::string& folder = "") const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

class SftpServer {
 public:
  static std::unique_ptr<SftpServer> Start();
  ~SftpServer();

  int port() const;
  const std::string& user() const;         // the user this test runs as
  const std::string& identity() const;     // a private key file that may log in
  const std::string& known_hosts() const;  // a known hosts file with the server's host key
  const std::string& folder() const;       // a folder the URL points to, absolute, ending "/"
  // The server's host key fingerprint, "SHA256:<base64 without padding>".
  const std::string& host_key_fingerprint() const;
  // "sftp://user@localhost:PORT<folder>"
  std::string Url() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace orvandex::test_support
