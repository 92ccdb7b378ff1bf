#include "platform/credential_store.h"

#include <libsecret/secret.h>

#include <cstdlib>

#include "platform/error.h"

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

// True iff there is a session bus to ask; without one, libsecret would try to start a bus
// (through X11), which is slow and leaves a daemon behind.
bool HasSessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return address != nullptr && *address != '\0';
}

// Frees a GError when it goes out of scope.
struct ErrorHolder {
  GError* error = nullptr;
  ~ErrorHolder() {
    if (error != nullptr) g_error_free(error);
  }
};

}  // namespace

std::optional<std::string> ReadStoredPassword(const std::string& host, const std::string& user) {
  if (!HasSessionBus()) return std::nullopt;
  ErrorHolder failure;
  gchar* password = secret_password_lookup_sync(&PasswordSchema(), nullptr, &failure.error, "host",
                                                host.c_str(), "user", user.c_str(), nullptr);
  if (password == nullptr) return std::nullopt;
  std::string result = password;
  secret_password_free(password);
  return result;
}

void StorePassword(const std::string& host, const std::string& user, const std::string& password) {
  const std::string failed = host + ": the password cannot be kept in the Secret Service: ";
  if (!HasSessionBus()) throw Error(failed + "there is no session bus");
  const std::string label = "Orvandex: " + user + " at " + host;
  ErrorHolder failure;
  if (!secret_password_store_sync(&PasswordSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                  password.c_str(), nullptr, &failure.error, "host", host.c_str(),
                                  "user", user.c_str(), nullptr)) {
    throw Error(failed + (failure.error != nullptr ? failure.error->message : "refused"));
  }
}

void ForgetPassword(const std::string& host, const std::string& user) noexcept {
  if (!HasSessionBus()) return;
  ErrorHolder failure;
  secret_password_clear_sync(&PasswordSchema(), nullptr, &failure.error, "host", host.c_str(),
                             "user", user.c_str(), nullptr);
}

}  // namespace orvandex
