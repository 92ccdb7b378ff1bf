// The Windows build's libcurl does TLS with the system's Schannel alone: no other TLS library is
// built in.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string_view>

namespace orvandex {
namespace {

TEST(CurlBuildWin32Test, DoesTlsWithSchannelAlone) {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  ASSERT_NE(info->ssl_version, nullptr);
  EXPECT_EQ(std::string_view(info->ssl_version), "Schannel");
}

}  // namespace
}  // namespace orvandex
