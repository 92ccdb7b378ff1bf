#include "platform/credential_store.h"

#include <libsecret/secret.h>

#include <cstdlib>

#include "platform/error.h"
#include "platform/shared_library_posix.h"

namespace orvandex {

namespace {

// The passwords of this program in the Secret Service, one per host and user.
const SecretSchema& PasswordSchema() {
  static const SecretSchema schema = {"org.orvandex.Publish",
                                      SECRET_SCHEMA_NONE,
                                      {
                                          {"host", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return schema;
}

// The libsecret functions that the store calls, loaded on the first use of the store, so that
// only a program that keeps or reads a password loads libsecret and GLib.
struct SecretLibrary {
  decltype(&secret_password_lookup_sync) lookup_sync;
  decltype(&secret_password_store_sync) store_sync;
  decltype(&secret_password_clear_sync) clear_sync;
  decltype(&secret_password_free) password_free;
  decltype(&g_error_free) error_free;  // GLib's, found through libsecret's own dependencies
};

constexpr char kSecretSoname[] = "libsecret-1.so.0";
constexpr char kSecretPurpose[] = "the Secret Service is reached through libsecret";

SecretLibrary LoadSecret() {
  const SharedLibrary library(kSecretSoname, kSecretPurpose);
  return {
      library.Find<decltype(&secret_password_lookup_sync)>("secret_password_lookup_sync"),
      library.Find<decltype(&secret_password_store_sync)>("secret_password_store_sync"),
      library.Find<decltype(&secret_password_clear_sync)>("secret_password_clear_sync"),
      library.Find<decltype(&secret_password_free)>("secret_password_free"),
      library.Find<decltype(&g_error_free)>("g_error_free"),
  };
}

// The library, loaded on the first call (from any thread). Throws Error with the loader's
// reason when it cannot be loaded; the next call tries again.
const SecretLibrary& Secret() {
  static const SecretLibrary secret = LoadSecret();
  return secret;
}

// The library, or null when it cannot be loaded: then no password can have been kept.
const SecretLibrary* SecretIfLoadable() noexcept {
  try {
    return &Secret();
  } catch (const std::exception&) {
    return nullptr;
  }
}

// True iff there is a session bus to ask; without one, libsecret would try to start a bus
// (through X11), which is slow and leaves a daemon behind.
bool HasSessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return address != nullptr && *address != '\0';
}

// Frees a GError when it goes out of scope.
struct ErrorHolder {
  explicit ErrorHolder(const SecretLibrary& library) : library(library) {}
  ErrorHolder(const ErrorHolder&) = delete;
  ErrorHolder& operator=(const ErrorHolder&) = delete;
  ~ErrorHolder() {
    if (error != nullptr) library.error_free(error);
  }
  const SecretLibrary& library;
  GError* error = nullptr;
};

}  // namespace

std::optional<std::string> ReadStoredPassword(const std::string& host, const std::string& user) {
  if (!HasSessionBus()) return std::nullopt;
  const SecretLibrary* secret = SecretIfLoadable();
  if (secret == nullptr) return std::nullopt;
  ErrorHolder failure(*secret);
  gchar* password = secret->lookup_sync(&PasswordSchema(), nullptr, &failure.error, "host",
                                        host.c_str(), "user", user.c_str(), nullptr);
  if (password == nullptr) return std::nullopt;
  std::string result = password;
  secret->password_free(password);
  return result;
}

void StorePassword(const std::string& host, const std::string& user, const std::string& password) {
  const std::string failed = host + ": the password cannot be kept in the Secret Service: ";
  if (!HasSessionBus()) throw Error(failed + "there is no session bus");
  const SecretLibrary* secret = nullptr;
  try {
    secret = &Secret();
  } catch (const Error& missing) {
    throw Error(failed + missing.what());
  }
  const std::string label = "Orvandex: " + user + " at " + host;
  ErrorHolder failure(*secret);
  if (!secret->store_sync(&PasswordSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                          password.c_str(), nullptr, &failure.error, "host", host.c_str(), "user",
                          user.c_str(), nullptr)) {
    throw Error(failed + (failure.error != nullptr ? failure.error->message : "refused"));
  }
}

void ForgetPassword(const std::string& host, const std::string& user) noexcept {
  if (!HasSessionBus()) return;
  const SecretLibrary* secret = SecretIfLoadable();
  if (secret == nullptr) return;
  ErrorHolder failure(*secret);
  secret->clear_sync(&PasswordSchema(), nullptr, &failure.error, "host", host.c_str(), "user",
                     user.c_str(), nullptr);
}

}  // namespace orvandex
