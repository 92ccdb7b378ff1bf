// The certificates that the system trusts as roots, for a TLS library that is given its trust
// as a bundle: on Windows the store of trusted root certificates, which the program hands to
// libcurl together with a certificate the user adds (--ca-file), so that the check is the
// system's store plus that certificate, and never left to a TLS layer that might not check.
#pragma once

#include <optional>
#include <string>

namespace orvandex {

// Every certificate of the system's store of trusted roots, in PEM; nullopt where the TLS
// library reads the system's store itself (Linux: OpenSSL and /etc/ssl/certs).
std::optional<std::string> SystemRootCertificatesPem();

}  // namespace orvandex
