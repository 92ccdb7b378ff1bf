#include "platform/system_certificates.h"

#include <mutex>

#include "platform/windows_api.h"
// After windows.h, which it needs.
#include <wincrypt.h>

namespace orvandex {

namespace {

// One certificate as PEM, "-----BEGIN CERTIFICATE-----" lines included.
std::string PemOf(const CERT_CONTEXT& certificate) {
  DWORD size = 0;
  if (!CryptBinaryToStringA(certificate.pbCertEncoded, certificate.cbCertEncoded,
                            CRYPT_STRING_BASE64HEADER, nullptr, &size)) {
    return {};
  }
  std::string pem(size, '\0');
  if (!CryptBinaryToStringA(certificate.pbCertEncoded, certificate.cbCertEncoded,
                            CRYPT_STRING_BASE64HEADER, pem.data(), &size)) {
    return {};
  }
  pem.resize(size);
  return pem;
}

std::string ReadRootStore() {
  std::string bundle;
  HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
  if (store == nullptr) return bundle;
  for (PCCERT_CONTEXT certificate = CertEnumCertificatesInStore(store, nullptr);
       certificate != nullptr; certificate = CertEnumCertificatesInStore(store, certificate)) {
    bundle += PemOf(*certificate);
  }
  CertCloseStore(store, 0);
  return bundle;
}

}  // namespace

// Read once: the store changes rarely, and every connection of a publish asks.
std::optional<std::string> SystemRootCertificatesPem() {
  static std::once_flag once;
  static std::string bundle;
  std::call_once(once, [] { bundle = ReadRootStore(); });
  return bundle;
}

}  // namespace orvandex
