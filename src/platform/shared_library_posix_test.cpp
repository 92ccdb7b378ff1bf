#include "platform/shared_library_posix.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"

namespace orvandex {
namespace {

// What a user without the library reads: the loader's reason, naming what is missing, and what
// needed it.
TEST(SharedLibraryPosixTest, FailureNamesWhatIsMissingAndWhatNeedsIt) {
  struct Case {
    const char* soname;
    const char* function;  // nullptr: only open the library
    const char* named;
  };
  const Case cases[] = {
      {"liborvandex-missing.so.0", nullptr, "liborvandex-missing.so.0: cannot open shared object"},
      {"libc.so.6", "orvandex_missing_function", "undefined symbol: orvandex_missing_function"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.soname);
    try {
      SharedLibrary library(c.soname, "the test needs it");
      if (c.function != nullptr) library.Find<void (*)()>(c.function);
      ADD_FAILURE() << "no Error";
    } catch (const Error& error) {
      const std::string text = error.what();
      EXPECT_NE(text.find(c.named), std::string::npos) << text;
      EXPECT_TRUE(text.ends_with(" (the test needs it)")) << text;
    }
  }
}

}  // namespace
}  // namespace orvandex
