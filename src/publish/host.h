// Host: one logged-in connection to the folder on the web host where a site is published. Every
// path is relative to that folder, with "/" between its parts ("files/a.html"), in UTF-8. One
// Host is used by one thread at a time; a publish opens a few of them for parallel transfers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/file_system.h"
#include "publish/host_address.h"

namespace orvandex {

// A failure on the host, as the user is told it: one line naming the host and, where there is
// one, the file.
class HostError : public Error {
 public:
  enum class Kind {
    kLoginDenied,   // a wrong user or password (or key)
    kUnknownHost,   // a certificate or host key that is not trusted; fingerprint() names it
    kChangedHost,   // a certificate or host key other than the one known or pinned for the host
    kNoConnection,  // refused, unreachable, a name that does not resolve
    kTimeout,       // no answer in time
    kDiskFull,      // the host has no room (FTP 552, SFTP "no space")
    kPermission,    // permission denied
    kNameRefused,   // the host refuses the file's name (FTP 553)
    kNoTls,         // the server does not offer TLS where the scheme requires it
    kOther,
  };
  HostError(Kind kind, const std::string& message, std::string fingerprint = {})
      : Error(message), kind_(kind), fingerprint_(std::move(fingerprint)) {}
  // "<host>: <file>: <reason>", or "<host>: <reason>" where no file is concerned.
  HostError(Kind kind, const std::string& host, const std::string& file, const std::string& reason,
            std::string fingerprint = {})
      : Error(host + ": " + (file.empty() ? "" : file + ": ") + reason),
        kind_(kind),
        fingerprint_(std::move(fingerprint)),
        host_(host),
        file_(file),
        reason_(reason) {}
  Kind kind() const { return kind_; }
  // The same failure told of `file`: the name the user knows, where the host met the file under
  // its temporary name. A failure that names no file stays as it is.
  HostError OfFile(const std::string& file) const {
    return file_.empty() ? *this : HostError(kind_, host_, file, reason_, fingerprint_);
  }
  // "SHA256:…" of the host key, or the certificate's SHA-256 as colon-separated hex; else empty.
  const std::string& fingerprint() const { return fingerprint_; }

 private:
  Kind kind_;
  std::string fingerprint_;
  std::string host_;
  std::string file_;  // empty: no file concerned, or a message not made of parts
  std::string reason_;
};

class Host {
 public:
  virtual ~Host() = default;

  // The bytes of the file `path`, fetched by name; nullopt when the host has no such file.
  // REQUIRES: a small file (the manifest): the bytes are held in memory.
  virtual std::optional<std::string> Fetch(const std::string& path) = 0;

  // Writes the bytes that `source` gives under `path`, replacing a file of that name and making
  // missing folders on the way. `sent` is called with the count of bytes sent so far.
  virtual void Store(const std::string& path, ReadableFile& source,
                     const std::function<void(uint64_t)>& sent) = 0;

  enum class Renamed { kDone, kRefused };
  // Renames the file `from` to `to`. kRefused when the host refuses the rename itself (which some
  // hosts do when `to` exists), so that the caller may remove `to` and try again; any other
  // failure throws HostError.
  virtual Renamed Rename(const std::string& from, const std::string& to) = 0;

  // Removes the file `path`; a file that is not there is no failure.
  virtual void Remove(const std::string& path) = 0;

  // The names of every entry of the folder `folder` ("" for the publish folder itself), hidden
  // ones (".orvandex-…") included; an empty list for a folder that is not there.
  virtual std::vector<std::string> ListFolder(const std::string& folder) = 0;
};

// What a Host needs to log in and to trust the host.
struct HostTrust {
  std::u16string ca_file;         // FTPS: a certificate (PEM) to trust beside the system's store
  std::u16string known_hosts;     // SFTP: the known hosts file; empty: ~/.ssh/known_hosts
  std::u16string identity;        // SFTP: a private key file; empty: the SSH agent and password
  std::vector<std::string> pins;  // fingerprints the user chose to trust for this host
};

struct HostLogin {
  HostAddress address;
  HostTrust trust;
  std::string password;  // never logged, never shown
  bool plain_ftp = false;
  // --verbose: the protocol's lines, the password masked, go here (from any thread).
  std::function<void(const std::string&)> trace;
};

// Opens a logged-in connection to the host, or throws HostError.
std::unique_ptr<Host> ConnectToHost(const HostLogin& login);

}  // namespace orvandex
