// The credential store where no Secret Service can answer: no session bus at all.
#include <gtest/gtest.h>

#include <string>

#include "platform/credential_store.h"
#include "platform/error.h"
#include "test_support/environment_variable.h"

namespace orvandex {
namespace {

using test_support::ScopedEnvironmentVariable;

TEST(CredentialStoreWithoutServiceTest, NoSessionBusReadsNothingAndRefusesToStore) {
  ScopedEnvironmentVariable bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  EXPECT_EQ(ReadStoredPassword("ftpes://example.invalid:21", "author"), std::nullopt);
  EXPECT_THROW(StorePassword("ftpes://example.invalid:21", "author", "secret"), Error);
  ForgetPassword("ftpes://example.invalid:21", "author");
}

}  // namespace
}  // namespace orvandex
