#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/collation_locale.h"

namespace orvandex {
namespace {

// Sets (or, for nullptr, unsets) one environment variable and restores it afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedVariable() { Set(old_ ? old_->c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const char* value) {
    if (value != nullptr) {
      setenv(name_, value, 1);
    } else {
      unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> old_;
};

TEST(CollationLocaleTest, ReadsTheLocaleVariables) {
  struct Case {
    const char* lc_all;
    const char* lc_collate;
    const char* lang;
    std::string expected;
  };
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
    EXPECT_EQ(CollationLocaleName(), c.expected) << &c - cases;
  }
}

}  // namespace
}  // namespace orvandex
