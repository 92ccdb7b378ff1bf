// Debian's libcurl on Linux does TLS with OpenSSL.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string_view>

namespace orvandex {
namespace {

TEST(CurlBuildPosixTest, DoesTlsWithOpenSsl) {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  ASSERT_NE(info->ssl_version, nullptr);
  EXPECT_TRUE(std::string_view(info->ssl_version).starts_with("OpenSSL/")) << info->ssl_version;
}

}  // namespace
}  // namespace orvandex
