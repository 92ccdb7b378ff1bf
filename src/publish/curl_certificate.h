// A TLS host's certificate as libcurl hands it over (PEM), read for the user and for a pin: its
// SHA-256 fingerprint names it in a message, and the hash of its public key lets a pinned
// certificate be checked within the handshake itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvandex {

// The DER bytes of the first certificate of a PEM text; nullopt when it holds none.
std::optional<std::string> DerOfPem(std::string_view pem);

// "AB:CD:…": the SHA-256 of a certificate's DER bytes, as colon-separated upper-case hex.
std::string CertificateFingerprint(std::string_view der);

// True iff `a` and `b` name the same fingerprint, whatever the case of their hex digits.
bool SameFingerprint(std::string_view a, std::string_view b);

// "sha256//<base64>": the SHA-256 of the certificate's SubjectPublicKeyInfo, as libcurl takes a
// pinned public key; nullopt when the DER bytes do not hold a certificate.
std::optional<std::string> PublicKeyPin(std::string_view der);

}  // namespace orvandex
