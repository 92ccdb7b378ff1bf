// The libcurl that the build links: what publishing needs of it, whichever system builds it.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string_view>

namespace orvandex {
namespace {

// The protocols array ends with a null pointer, and names are compared whole, so "ftp" is not
// found by way of "ftps".
bool ListsProtocol(const curl_version_info_data& info, std::string_view protocol) {
  for (const char* const* listed = info.protocols; *listed != nullptr; ++listed) {
    if (*listed == protocol) return true;
  }
  return false;
}

TEST(CurlBuildTest, SpeaksFtpWithAndWithoutTlsAndSftp) {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  for (std::string_view protocol : {"ftp", "ftps", "sftp"}) {
    EXPECT_TRUE(ListsProtocol(*info, protocol)) << protocol << " in " << info->version;
  }
}

TEST(CurlBuildTest, HasTlsAndSftpThroughLibssh2) {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  EXPECT_NE(info->features & CURL_VERSION_SSL, 0);
  ASSERT_NE(info->ssl_version, nullptr);
  // An assertion rather than an expectation, as the check that follows makes a string_view, which
  // cannot be made from a null pointer.
  ASSERT_NE(info->libssh_version, nullptr);
  EXPECT_TRUE(std::string_view(info->libssh_version).starts_with("libssh2/"))
      << info->libssh_version;
}

TEST(CurlBuildTest, StartsAndMakesAHandle) {
  ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
  CURL* handle = curl_easy_init();
  // Only an expectation, so that the cleanup below still runs when no handle was made;
  // curl_easy_cleanup does nothing with a null handle.
  EXPECT_NE(handle, nullptr);
  curl_easy_cleanup(handle);
  curl_global_cleanup();
}

}  // namespace
}  // namespace orvandex
