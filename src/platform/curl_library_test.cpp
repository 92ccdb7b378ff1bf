#include "platform/curl_library.h"

#include <gtest/gtest.h>

namespace orvandex {
namespace {

// Every function of the table is the program's libcurl's own: loading finds each name, and calls
// through the table reach the library whose headers the build used.
TEST(CurlLibraryTest, EveryFunctionOfTheTableIsFound) {
  const CurlLibrary& curl = Curl();
#define ORVANDEX_CURL_EXPECT_FOUND(name) EXPECT_NE(curl.name, nullptr) << "curl_" #name;
  ORVANDEX_CURL_FUNCTIONS(ORVANDEX_CURL_EXPECT_FOUND)
#undef ORVANDEX_CURL_EXPECT_FOUND

  const curl_version_info_data* info = curl.version_info(CURLVERSION_NOW);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->version_num >> 16, LIBCURL_VERSION_MAJOR) << info->version;
}

}  // namespace
}  // namespace orvandex
