// The loopback servers of the publish tests, proved with another client (curl's command line
// program): each takes a login with what it hands out and stores a file where the test looks.
#include "test_support/loopback_servers_posix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "test_support/child_process.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::FtpServer;
using test_support::ProgramOutcome;
using test_support::RunProgram;
using test_support::SftpServer;
using test_support::TempFolder;

constexpr const char* kCurl = "/usr/bin/curl";

// curl's command line names FTP with explicit TLS "ftp://" with --ssl-reqd.
std::string CurlUrl(const std::string& ftpes_url) { return "ftp" + ftpes_url.substr(5); }

TEST(LoopbackServersTest, FtpServerTakesATlsLoginAndLogsTheStore) {
  if (::access(kCurl, X_OK) != 0) GTEST_SKIP() << "curl is not installed";
  const auto server = FtpServer::Start();
  if (!server) return;
  TempFolder local;
  local.Write("a.txt", "first\n");
  // The password reaches curl through a netrc file, as it would reach no command line.
  local.Write("netrc", "machine localhost login " + server->user() + " password " +
                           server->password() + "\n");
  const ProgramOutcome o =
      RunProgram(kCurl,
                 {"-sS", "--ssl-reqd", "--cacert", server->ca_file(), "--netrc-file",
                  (local.path() / "netrc").string(), "--ftp-create-dirs", "-T",
                  (local.path() / "a.txt").string(), CurlUrl(server->Url("sub/")) + "a.txt"},
                 local.path());
  ASSERT_EQ(o.status, 0) << o.err;
  std::ifstream stored(server->folder() + "sub/a.txt");
  std::string line;
  std::getline(stored, line);
  EXPECT_EQ(line, "first");
  EXPECT_EQ(server->StoredPaths(), std::vector<std::string>{"sub/a.txt"});

  // Without TLS the server refuses the login.
  const ProgramOutcome plain =
      RunProgram(kCurl,
                 {"-sS", "--netrc-file", (local.path() / "netrc").string(), "-T",
                  (local.path() / "a.txt").string(),
                  "ftp://localhost:" + std::to_string(server->port()) + "/b.txt"},
                 local.path());
  EXPECT_NE(plain.status, 0);
  EXPECT_EQ(server->StoredPaths().size(), 1u);
}

TEST(LoopbackServersTest, SftpServerTakesTheTestKeyAndShowsItsHostKey) {
  if (::access(kCurl, X_OK) != 0) GTEST_SKIP() << "curl is not installed";
  const auto server = SftpServer::Start();
  if (!server) return;
  const std::string fingerprint = server->host_key_fingerprint();
  ASSERT_EQ(fingerprint.rfind("SHA256:", 0), 0u) << fingerprint;
  TempFolder local;
  local.Write("a.txt", "first\n");
  const ProgramOutcome o =
      RunProgram(kCurl,
                 {"-sS", "--key", server->identity(), "--pubkey", server->identity() + ".pub",
                  "--hostpubsha256", fingerprint.substr(7), "-T", (local.path() / "a.txt").string(),
                  server->Url() + "a.txt"},
                 local.path());
  ASSERT_EQ(o.status, 0) << o.err;
  std::ifstream stored(server->folder() + "a.txt");
  std::string line;
  std::getline(stored, line);
  EXPECT_EQ(line, "first");
  std::ifstream known_hosts(server->known_hosts());
  std::getline(known_hosts, line);
  EXPECT_EQ(line.rfind("[localhost]:" + std::to_string(server->port()) + " ssh-rsa ", 0), 0u)
      << line;
}

}  // namespace
}  // namespace orvandex
