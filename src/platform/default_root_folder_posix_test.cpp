/*
 * Checks the root folder built from HOME and the one built without it, changing the variable only
 * through a scoped guard.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/default_root_folder.h"
#include "test_support/environment_variable.h"

namespace orvandex {
namespace {

// Sets $HOME for one test and puts the old value back afterwards.
class HomeVariable : public test_support::ScopedEnvironmentVariable {
 public:
  explicit HomeVariable(const char* value) : ScopedEnvironmentVariable("HOME", value) {}
};

TEST(DefaultRootFolderTest, IsTheSiteFolderInTheHomeFolder) {
  struct Case {
    const char* home;
    std::u16string expected;
  };
  const Case cases[] = {
      {"/home/olga", u"/home/olga/Dorvetta/"},
      {"/home/olga/", u"/home/olga/Dorvetta/"},
      {"/", u"/Dorvetta/"},
      {"/home/ольга", u"/home/ольга/Dorvetta/"},
  };
  for (const Case& c : cases) {
    // Lives for one pass of the loop, so HOME is put back before the next case sets it.
    HomeVariable home(c.home);
    EXPECT_EQ(DefaultRootFolder(), c.expected) << c.home;
  }
}

TEST(DefaultRootFolderTest, WithoutHomeVariableUsesTheAccountsHomeFolder) {
  // Empty rather than unset: HomeFolder treats both alike and goes on to the account entry.
  HomeVariable home("");
  const std::u16string folder = DefaultRootFolder();
  // Stops the test here on a short result, so front() is not called on an empty string.
  ASSERT_GE(folder.size(), std::u16string_view(u"/Dorvetta/").size());
  EXPECT_EQ(folder.front(), u'/');
  EXPECT_TRUE(folder.ends_with(u"/Dorvetta/"));
}

}  // namespace
}  // namespace orvandex
