// The system's store of passwords: Windows Credential Manager, or on Linux the Secret Service
// (GNOME Keyring, KWallet) where one runs. A publish keeps a host's password there, never in a
// file of its own.
#pragma once

#include <optional>
#include <string>

namespace orvandex {

// The password stored for `user` at `host` ("ftpes://host:port" form: scheme, host and port);
// nullopt when none is stored or the system has no store (no Secret Service on the session bus).
std::optional<std::string> ReadStoredPassword(const std::string& host, const std::string& user);

// Stores it, replacing one stored before. Throws Error when the system has no store or refuses.
void StorePassword(const std::string& host, const std::string& user, const std::string& password);

// Removes a stored password; none stored is no failure. Never throws.
void ForgetPassword(const std::string& host, const std::string& user) noexcept;

}  // namespace orvandex
