/*
 * Checks how the locale name is chosen from LC_ALL, LC_COLLATE and LANG, in that order, and then
 * cut down to language and country. Each case sets or unsets all three, so the settings of the
 * machine running the test cannot leak in.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/collation_locale.h"
#include "test_support/environment_variable.h"

namespace orvandex {
namespace {

using ScopedVariable = test_support::ScopedEnvironmentVariable;

TEST(CollationLocaleTest, ReadsTheLocaleVariables) {
  struct Case {
    const char* lc_all;
    const char* lc_collate;
    const char* lang;
    std::string expected;
  };
  // "C.UTF-8" becomes "C" before the comparison, hence the root collation. POSIX in LC_ALL ends
  // the search, so LANG is not consulted.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, ""},
      {nullptr, nullptr, "ru_RU.UTF-8", "ru_RU"},
      {nullptr, "de_DE.UTF-8", "ru_RU.UTF-8", "de_DE"},
      {"en_US.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8", "en_US"},
      {"", "", "ru_RU", "ru_RU"},  // an empty variable counts as unset
      {nullptr, nullptr, "sr_RS@latin", "sr_RS"},
      {nullptr, nullptr, "uk_UA.KOI8-U@euro", "uk_UA"},
      {nullptr, nullptr, "C", ""},
      {nullptr, nullptr, "C.UTF-8", ""},
      {"POSIX", nullptr, "ru_RU.UTF-8", ""},
      {nullptr, "C", "ru_RU.UTF-8", ""},
  };
  for (const Case& c : cases) {
    ScopedVariable lc_all("LC_ALL", c.lc_all);
    ScopedVariable lc_collate("LC_COLLATE", c.lc_collate);
    ScopedVariable lang("LANG", c.lang);
    // The address difference is the index of the failing case.
    EXPECT_EQ(CollationLocaleName(), c.expected) << &c - cases;
  }
}

}  // namespace
}  // namespace orvandex
