// The window tests' host on Windows: a test program under Wine cannot start the Linux server, so
// it takes the one that the Linux side started for it (with_loopback_ftp) and named in the
// environment. Linux paths are Wine's drive Z:.
#include "test_support/publish_test_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "platform/codec.h"

namespace orvandex::test_support {

namespace {

// A Linux path ("/tmp/x/") as this program names it ("Z:\tmp\x\").
std::u16string WinePath(const std::string& linux_path) {
  std::u16string path = u"Z:" + Utf16(linux_path);
  for (char16_t& c : path) {
    if (c == u'/') c = u'\\';
  }
  return path;
}

class HandedFtpHost : public PublishTestHost {
 public:
  HandedFtpHost(std::string port, std::string user, std::string password, std::string disk,
                std::string ca_file)
      : port_(std::move(port)),
        user_(std::move(user)),
        password_(std::move(password)),
        disk_(WinePath(disk)),
        ca_file_(WinePath(ca_file)) {}

  std::string Address(const std::string& folder) const override {
    return "ftpes://localhost:" + port_ + "/" + folder;
  }
  const std::string& user() const override { return user_; }
  const std::string& password() const override { return password_; }
  std::u16string ca_file() const override { return ca_file_; }
  std::filesystem::path Disk(const std::string& folder) const override {
    return std::filesystem::path(disk_) / folder;
  }

 private:
  const std::string port_;
  const std::string user_;
  const std::string password_;
  const std::u16string disk_;
  const std::u16string ca_file_;
};

}  // namespace

std::unique_ptr<PublishTestHost> PublishTestHost::Get(std::string* why) {
  const char* handed = std::getenv(kTestFtpHostVariable);
  if (handed == nullptr || *handed == '\0') {
    *why = std::string(kTestFtpHostVariable) +
           " names no loopback FTP host: run the tests under with_loopback_ftp of the Linux build";
    return nullptr;
  }
  std::istringstream words(handed);
  std::string port, user, password, disk, ca_file, more;
  if (!(words >> port >> user >> password >> disk >> ca_file) || (words >> more)) {
    *why = std::string(kTestFtpHostVariable) + " is not \"PORT USER PASSWORD DISK CA\": " + handed;
    ADD_FAILURE() << *why;
    return nullptr;
  }
  return std::make_unique<HandedFtpHost>(port, user, password, disk, ca_file);
}

}  // namespace orvandex::test_support
