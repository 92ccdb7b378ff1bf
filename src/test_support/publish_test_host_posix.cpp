// The window tests' host on POSIX: a pure-ftpd of the test's own on a free loopback port, which
// goes when the host does.
#include "test_support/publish_test_host.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/codec.h"
#include "test_support/loopback_servers_posix.h"

namespace orvandex::test_support {

namespace {

class LocalFtpHost : public PublishTestHost {
 public:
  explicit LocalFtpHost(std::unique_ptr<FtpServer> server) : server_(std::move(server)) {}

  std::string Address(const std::string& folder) const override {
    return "ftpes://localhost:" + std::to_string(server_->port()) + "/" + folder;
  }
  const std::string& user() const override { return server_->user(); }
  const std::string& password() const override { return server_->password(); }
  std::u16string ca_file() const override { return Utf16(server_->ca_file()); }
  std::filesystem::path Disk(const std::string& folder) const override {
    return std::filesystem::path(server_->folder()) / folder;
  }

 private:
  std::unique_ptr<FtpServer> server_;
};

}  // namespace

// FtpServer::Start tells why it cannot run here (pure-ftpd missing, no administrator's rights)
// by marking the running test skipped; that reason is taken as `why` instead, and the caller
// skips with it. Its failures stay failures of the test.
std::unique_ptr<PublishTestHost> PublishTestHost::Get(std::string* why) {
  ::testing::TestPartResultArray results;
  std::unique_ptr<FtpServer> server;
  {
    const ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    server = FtpServer::Start();
  }
  for (int k = 0; k < results.size(); ++k) {
    const ::testing::TestPartResult& result = results.GetTestPartResult(k);
    if (result.skipped()) {
      *why = result.message();
    } else if (result.failed()) {
      ADD_FAILURE_AT(result.file_name() ? result.file_name() : __FILE__, result.line_number())
          << result.message();
    }
  }
  if (!server) {
    if (why->empty()) *why = "the loopback FTP host did not start";
    return nullptr;
  }
  return std::make_unique<LocalFtpHost>(std::move(server));
}

}  // namespace orvandex::test_support
