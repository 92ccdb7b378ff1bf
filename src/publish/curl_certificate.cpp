/*
 * Turns a PEM certificate into DER bytes and hashes those either whole, for a fingerprint, or at
 * the public key alone, for a pin. The key is found by walking the DER structure: TakeDerElement
 * cuts one element off the front of a view, so calling it again on the same view steps to the next
 * sibling, and calling it on an element's content steps inside. The elements are views into the
 * caller's bytes, which must outlive them.
 */
#include "publish/curl_certificate.h"

#include <cctype>
#include <cstdint>

#include "store/base64.h"
#include "store/sha256.h"

namespace orvandex {
namespace {

constexpr std::string_view kPemBegin = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view kPemEnd = "-----END CERTIFICATE-----";
constexpr uint8_t kDerSequence = 0x30;
constexpr uint8_t kDerExplicitVersion = 0xA0;

// One DER element: its tag, the whole element and its content.
struct DerElement {
  uint8_t tag = 0;
  std::string_view whole;
  std::string_view content;
};

// Takes the element at the start of `der` off it; nullopt when the bytes are not DER.
std::optional<DerElement> TakeDerElement(std::string_view& der) {
  if (der.size() < 2) return std::nullopt;
  const uint8_t tag = static_cast<uint8_t>(der[0]);
  size_t length = static_cast<uint8_t>(der[1]);
  size_t header = 2;
  if (length & 0x80) {
    const size_t length_bytes = length & 0x7F;
    // A lone 0x80 is the indefinite length, which DER forbids; at most 4 length bytes are taken,
    // so that the value fits a 32-bit size_t. For 82 01 0A, two length bytes give (1 << 8) | 10 =
    // 266 and a header of 4.
    if (length_bytes == 0 || length_bytes > 4 || der.size() < 2 + length_bytes) {
      return std::nullopt;
    }
    length = 0;
    for (size_t i = 0; i < length_bytes; ++i)
      length = (length << 8) | static_cast<uint8_t>(der[2 + i]);
    header += length_bytes;
  }
  // The header is known to fit by now, so the subtraction cannot wrap, whereas header + length
  // could with a 32-bit size_t.
  if (der.size() - header < length) return std::nullopt;
  DerElement element{tag, der.substr(0, header + length), der.substr(header, length)};
  der.remove_prefix(header + length);
  return element;
}

}  // namespace

std::optional<std::string> DerOfPem(std::string_view pem) {
  const size_t begin = pem.find(kPemBegin);
  if (begin == std::string_view::npos) return std::nullopt;
  const size_t body = begin + kPemBegin.size();
  const size_t end = pem.find(kPemEnd, body);
  if (end == std::string_view::npos) return std::nullopt;
  return DecodedBase64(pem.substr(body, end - body));
}

std::string CertificateFingerprint(std::string_view der) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string text;
  for (uint8_t byte : Sha256Of(der)) {
    if (!text.empty()) text.push_back(':');
    text.push_back(kHex[byte >> 4]);
    text.push_back(kHex[byte & 0x0F]);
  }
  return text;
}

bool SameFingerprint(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Certificate ::= SEQUENCE { tbsCertificate SEQUENCE { [0] version OPTIONAL, serialNumber,
// signature, issuer, validity, subject, subjectPublicKeyInfo, … }, … }
std::optional<std::string> PublicKeyPin(std::string_view der) {
  auto certificate = TakeDerElement(der);
  if (!certificate || certificate->tag != kDerSequence) return std::nullopt;
  std::string_view rest = certificate->content;
  auto to_be_signed = TakeDerElement(rest);
  if (!to_be_signed || to_be_signed->tag != kDerSequence) return std::nullopt;
  std::string_view fields = to_be_signed->content;
  auto field = TakeDerElement(fields);
  // The version is optional: without it, the first field is already the serial number.
  if (field && field->tag == kDerExplicitVersion) field = TakeDerElement(fields);
  // The serial number is taken; four more fields lead to the public key.
  for (int skipped = 0; field && skipped < 5; ++skipped) field = TakeDerElement(fields);
  if (!field || field->tag != kDerSequence) return std::nullopt;
  // The pin covers the key's tag and length bytes too, so the whole element is hashed, not its
  // content.
  const Sha256::Digest digest = Sha256Of(field->whole);
  return "sha256//" + EncodedBase64(std::string_view(reinterpret_cast<const char*>(digest.data()),
                                                     digest.size()));
}

}  // namespace orvandex
