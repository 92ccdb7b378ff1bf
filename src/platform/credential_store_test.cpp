// The passwords kept in the system's store: Credential Manager on Windows, on Linux a real
// Secret Service on the session bus (scripts/with-secret-service.sh gives the tests one of their
// own; without one they are skipped).
#include "platform/credential_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "platform/error.h"

namespace orvandex {
namespace {

class CredentialStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A host of this test process alone, so that nothing the user keeps is read or replaced.
    host_ = "ftpes://orvandex-test-" + std::to_string(std::random_device()()) + ".invalid:21";
    try {
      StorePassword(host_, "probe", "probe");
    } catch (const Error& e) {
      // scripts/with-secret-service.sh sets the variable where it has started a service.
      if (std::getenv("ORVANDEX_TEST_SECRET_SERVICE") != nullptr) FAIL() << e.what();
      GTEST_SKIP() << "the system keeps no passwords here: " << e.what();
    }
    ForgetPassword(host_, "probe");
  }
  void TearDown() override {
    for (const char* user : {"author", "other"}) {
      ForgetPassword(host_, user);
      ForgetPassword(other_host(), user);
    }
  }
  std::string other_host() const { return host_ + "0"; }

  std::string host_;
};

TEST_F(CredentialStoreTest, StoredPasswordIsReadForItsHostAndUserOnly) {
  StorePassword(host_, "author", "пароль с пробелом");
  EXPECT_EQ(ReadStoredPassword(host_, "author"), "пароль с пробелом");
  EXPECT_EQ(ReadStoredPassword(host_, "other"), std::nullopt);
  EXPECT_EQ(ReadStoredPassword(other_host(), "author"), std::nullopt);
}

TEST_F(CredentialStoreTest, StoringAgainReplacesThePassword) {
  StorePassword(host_, "author", "old");
  StorePassword(host_, "other", "kept");
  StorePassword(host_, "author", "new");
  EXPECT_EQ(ReadStoredPassword(host_, "author"), "new");
  EXPECT_EQ(ReadStoredPassword(host_, "other"), "kept");
}

TEST_F(CredentialStoreTest, ForgottenPasswordIsGoneAndForgettingNoneIsNoFailure) {
  StorePassword(host_, "author", "secret");
  StorePassword(other_host(), "author", "kept");
  ForgetPassword(host_, "author");
  EXPECT_EQ(ReadStoredPassword(host_, "author"), std::nullopt);
  EXPECT_EQ(ReadStoredPassword(other_host(), "author"), "kept");
  ForgetPassword(host_, "author");
}

}  // namespace
}  // namespace orvandex
