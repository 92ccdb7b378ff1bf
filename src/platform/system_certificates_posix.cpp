#include "platform/system_certificates.h"

namespace orvandex {

// libcurl's OpenSSL reads the system's certificates from their folder itself.
std::optional<std::string> SystemRootCertificatesPem() { return std::nullopt; }

}  // namespace orvandex
