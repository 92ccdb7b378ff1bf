/*
 * Exercises the publishing client end to end against FTP and SFTP servers on the loopback
 * interface. A helper starts a server and bundles it with a matching login and the folder that is
 * its disk; a test that gets null back, because the server did not start, ends at once. Tests
 * adjust the login first, then connect, and check results both through the host and directly on
 * the disk. Failures are compared by kind and by their full or leading message text, and the
 * login's trace callback shows what went over the wire.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/codec.h"
#include "publish/host.h"
#include "test_support/loopback_servers_posix.h"
#include "test_support/memory_file.h"

namespace orvandex {
namespace {

namespace fs = std::filesystem;
using test_support::FtpServer;
using test_support::MemoryFile;
using test_support::SftpServer;

// A file that cannot be opened reads as an empty string, so a missing upload shows up as a
// mismatch with the expected text rather than as an exception.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the bytes
// are on disk when this returns. An existing file is overwritten.
void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The first line a shell command prints.
std::string CommandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    ::pclose(pipe);
  }
  // Output without a line break makes find return npos, and substr then keeps all of it. A command
  // that could not be started gives an empty string.
  return output.substr(0, output.find('\n'));
}

// "AB:CD:…" as openssl names the certificate of a PEM file.
std::string OpensslFingerprint(const std::string& pem) {
  // The single quotes keep a path with spaces as one shell argument.
  const std::string line =
      CommandOutput("openssl x509 -noout -fingerprint -sha256 -in '" + pem + "'");
  // Keeps what follows the equals sign, the bare fingerprint. Without one, npos + 1 wraps to 0 and
  // the whole line comes back, which the caller's length check is there to notice.
  return line.substr(line.find('=') + 1);
}

// A loopback port that nothing listens on: one the system handed out and that was closed again.
int ClosedPort() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, which asks the system to choose a free one at bind; getsockname then
  // writes the chosen port into the same structure.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(socket);
  // The socket address holds the port in network byte order, so it is converted before it goes
  // into a URL.
  return ntohs(address.sin_port);
}

// One of the two servers, with the login that it takes and the folder that is its disk.
struct Served {
  // Just one of the two servers is set by the helpers below; the other stays null, and Put tells
  // by this one whether files must change owner.
  std::unique_ptr<FtpServer> ftp;
  std::unique_ptr<SftpServer> sftp;
  HostLogin login;
  fs::path disk;  // the URL's folder on this machine

  // Puts a file on the host's disk as an upload would: pure-ftpd's user owns what it serves.
  void Put(const std::string& path, const std::string& bytes) const {
    fs::create_directories((disk / path).parent_path());
    WriteAll(disk / path, bytes);
    // Has to follow the write, because the folders and the file just created belong to the user
    // running the test.
    if (ftp) GiveToServer();
  }
  // The ASSERT macros return from the enclosing function, which must therefore be void; a failure
  // here marks the test as failed but does not stop the caller.
  void GiveToServer() const {
    // The owner is read from the server's own folder instead of being named here, so no user name
    // is assumed.
    struct stat owner {};
    ASSERT_EQ(::stat(ftp->folder().c_str(), &owner), 0);
    // The recursive iterator yields only what lies below its starting folder, so that folder needs
    // its own call.
    ASSERT_EQ(::chown(disk.c_str(), owner.st_uid, owner.st_gid), 0);
    for (const auto& entry : fs::recursive_directory_iterator(disk)) {
      // Changes the owner of a symbolic link itself and not that of its target.
      ASSERT_EQ(::lchown(entry.path().c_str(), owner.st_uid, owner.st_gid), 0);
    }
  }
};

std::unique_ptr<Served> ServeFtp(const std::string& folder = "www") {
  auto served = std::make_unique<Served>();
  served->ftp = FtpServer::Start();
  if (!served->ftp) return nullptr;
  fs::create_directories(served->ftp->folder() + folder);
  served->login.address = ParseHostAddress(served->ftp->Url(folder));
  served->login.password = served->ftp->password();
  // Makes the server's certificate acceptable to the client; the certificate test clears this
  // setting to get an untrusted one.
  served->login.trust.ca_file = Utf16(served->ftp->ca_file());
  served->disk = served->ftp->folder() + folder;
  // Comes last because it walks the disk folder, which must be set and exist by then.
  served->GiveToServer();
  return served;
}

// The login carries a key file instead of a password, and a known hosts file takes the place of
// the certificate. Ownership of the files is left alone.
std::unique_ptr<Served> ServeSftp() {
  auto served = std::make_unique<Served>();
  served->sftp = SftpServer::Start();
  if (!served->sftp) return nullptr;
  served->login.address = ParseHostAddress(served->sftp->Url());
  served->login.trust.known_hosts = Utf16(served->sftp->known_hosts());
  served->login.trust.identity = Utf16(served->sftp->identity());
  served->disk = served->sftp->folder();
  return served;
}

// Anything but kSftp is served by FTP, which fits the two schemes the suite is instantiated with.
std::unique_ptr<Served> Serve(Scheme scheme) {
  return scheme == Scheme::kSftp ? ServeSftp() : ServeFtp();
}

// The failure that connecting with `login` throws.
std::optional<HostError> ConnectFailure(const HostLogin& login) {
  try {
    ConnectToHost(login);
  } catch (const HostError& error) {
    return error;
  }
  // Connecting worked, so there is no failure to report; callers assert that a value is present
  // before they read it. An exception of another type passes through to the test.
  return std::nullopt;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Each TEST_P of this fixture runs once per scheme, with the scheme as its parameter.
class CurlHostTest : public testing::TestWithParam<Scheme> {};

// The scheme's name becomes the suffix of the test name, where GoogleTest accepts only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Schemes, CurlHostTest, testing::Values(Scheme::kFtpes, Scheme::kSftp),
                         [](const auto& info) { return std::string(SchemeName(info.param)); });

TEST_P(CurlHostTest, StoresFetchesRenamesListsAndRemovesOverOneLogin) {
  auto served = Serve(GetParam());
  if (!served) return;
  int logins = 0;
  // The first pattern is the FTP login command, the second the line logged when SSH authentication
  // succeeds, so one counter serves both schemes. It must be set before connecting to see the
  // login.
  served->login.trace = [&](const std::string& line) {
    if (line.rfind("> USER ", 0) == 0 ||
        line.find("Authentication complete") != std::string::npos) {
      ++logins;
    }
  };
  std::unique_ptr<Host> host = ConnectToHost(served->login);
  const std::string page = "<p>Солярис</p>\n";
  std::vector<uint64_t> sent;
  MemoryFile file(page, 5);
  // A folder that is not there yet, and a name with a space and a letter outside ASCII.
  host->Store("files/new/.orvandex-1.tmp", file, [&](uint64_t n) { sent.push_back(n); });
  // Reads the server's disk directly, so an error in Fetch cannot hide one in Store.
  EXPECT_EQ(ReadAll(served->disk / "files/new/.orvandex-1.tmp"), page);
  ASSERT_FALSE(sent.empty());
  // The progress numbers are running totals, so the last one is the full size: 22 bytes here, as
  // the seven Cyrillic letters take two bytes each in UTF-8.
  EXPECT_EQ(sent.back(), page.size());

  EXPECT_EQ(host->Rename("files/new/.orvandex-1.tmp", "files/new/Солярис 1972.html"),
            Host::Renamed::kDone);
  EXPECT_EQ(host->Fetch("files/new/Солярис 1972.html"), page);
  // The old name is gone after the rename. A missing file and, below, a missing folder both give
  // nullopt, which keeps them apart from an empty file.
  EXPECT_EQ(host->Fetch("files/new/.orvandex-1.tmp"), std::nullopt);
  EXPECT_EQ(host->Fetch("nowhere/index.html"), std::nullopt);

  // A name with a leading dot has to appear in the listing too, and this one did not come from the
  // client.
  served->Put("files/new/.htaccess", "Options -Indexes\n");
  std::vector<std::string> names = host->ListFolder("files/new");
  // The order of a listing is up to the server, so it is sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".htaccess", "Солярис 1972.html"}));
  EXPECT_EQ(host->ListFolder("nowhere"), std::vector<std::string>());
  // An empty path lists the login's own folder, without entries for the folder itself or its
  // parent.
  EXPECT_EQ(host->ListFolder(""), std::vector<std::string>{"files"});

  host->Remove("files/new/Солярис 1972.html");
  host->Remove("files/new/Солярис 1972.html");  // not there: no failure
  host->Remove("nowhere/index.html");
  EXPECT_FALSE(fs::exists(served->disk / "files/new/Солярис 1972.html"));
  // The whole sequence, including the fetches that found nothing, must run on the login made at
  // connecting.
  EXPECT_EQ(logins, 1);
}

TEST_P(CurlHostTest, RenameOntoAnExistingFileIsDoneOrRefusedAsTheServerDoes) {
  auto served = Serve(GetParam());
  if (!served) return;
  served->Put("index.html", "old");
  served->Put(".orvandex-2.tmp", "new");
  std::unique_ptr<Host> host = ConnectToHost(served->login);
  // pure-ftpd replaces the target; OpenSSH's SFTP server refuses a rename onto an existing file.
  const bool replaces = GetParam() != Scheme::kSftp;
  EXPECT_EQ(host->Rename(".orvandex-2.tmp", "index.html"),
            replaces ? Host::Renamed::kDone : Host::Renamed::kRefused);
  // A refused rename must leave the target as it was.
  EXPECT_EQ(ReadAll(served->disk / "index.html"), replaces ? "new" : "old");
  // A source that is not there is a failure, not a refusal that a remove would cure.
  EXPECT_THROW(host->Rename(".orvandex-none.tmp", "index.html"), HostError);
}

TEST_P(CurlHostTest, AFetchOfMoreThanAManifestMayHoldIsAnError) {
  auto served = Serve(GetParam());
  if (!served) return;
  // One byte over the limit: 16 << 20 is 16,777,216, so the file has 16,777,217 bytes.
  served->Put("big", std::string((16u << 20) + 1, 'x'));
  std::unique_ptr<Host> host = ConnectToHost(served->login);
  try {
    host->Fetch("big");
    ADD_FAILURE() << "no error";
  } catch (const HostError& error) {
    EXPECT_EQ(error.what(), served->login.address.Name() +
                                ": big: larger than 16 MiB, which is more than this file may hold");
  }
}

TEST_P(CurlHostTest, AClosedPortIsARefusedConnection) {
  HostLogin login;
  login.address = ParseHostAddress(std::string(SchemeName(GetParam())) +
                                   "://someone@localhost:" + std::to_string(ClosedPort()) + "/www");
  // Names no existing file; the expected error is still the refused connection, so that has to be
  // reported ahead of any question of host keys.
  login.trust.known_hosts = u"/nonexistent";
  const std::optional<HostError> error = ConnectFailure(login);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), HostError::Kind::kNoConnection);
  EXPECT_EQ(error->what(), login.address.Name() + ": connection refused");
}

TEST(CurlHostFtpTest, AWrongPasswordIsALoginRefused) {
  auto served = ServeFtp();
  if (!served) return;
  // Only the password is spoiled; the certificate setting stays valid, so the connection gets as
  // far as the login.
  served->login.password += "x";
  const std::optional<HostError> error = ConnectFailure(served->login);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), HostError::Kind::kLoginDenied);
  EXPECT_EQ(error->what(), served->login.address.Name() + ": login refused for user " +
                               Quoted(served->ftp->user()) + ": wrong user name or password");
}

TEST(CurlHostSftpTest, AKeyTheServerDoesNotTakeIsALoginRefused) {
  auto served = ServeSftp();
  auto other = ServeSftp();
  if (!served || !other) return;
  // A well-formed key that belongs to the other server's login. The known hosts file remains this
  // server's own, so the host check passes and the login is what fails.
  served->login.trust.identity = Utf16(other->sftp->identity());
  const std::optional<HostError> error = ConnectFailure(served->login);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), HostError::Kind::kLoginDenied);
  EXPECT_EQ(error->what(), served->login.address.Name() + ": login refused for user " +
                               Quoted(served->sftp->user()) + ": wrong user name, password or key");
}

// Without pins an untrusted certificate is unknown, and may be trusted; with pins for the host
// that do not name it, it has changed, which is never offered for trust. Neither sends the user.
TEST(CurlHostFtpTest, AnUntrustedCertificateIsUnknownWithoutPinsAndChangedBesideOtherPins) {
  auto served = ServeFtp();
  if (!served) return;
  std::vector<std::string> trace;
  served->login.trace = [&](const std::string& line) { trace.push_back(line); };
  // Without the file the client has no ground to trust the certificate, leaving the pins to decide
  // the outcome.
  served->login.trust.ca_file.clear();
  const std::string fingerprint = OpensslFingerprint(served->ftp->ca_file());
  // SHA-256 gives 32 bytes, each two hex digits, with 31 colons between them: 95 characters. This
  // also stops the test if openssl printed nothing usable.
  ASSERT_EQ(fingerprint.size(), 32u * 3 - 1);
  const std::string name = served->login.address.Name();
  const struct {
    std::vector<std::string> pins;
    HostError::Kind kind;
    std::string message;
  } cases[] = {
      {{},
       HostError::Kind::kUnknownHost,
       name + ": the host's certificate is not trusted (SHA-256 " + fingerprint +
           "); if it is the host's own, trust it with --ca-file FILE"},
      {{"00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:"
        "DD:EE:FF"},
       HostError::Kind::kChangedHost,
       name + ": the host's certificate has CHANGED (SHA-256 " + fingerprint +
           "): another machine may stand in for the host; if the host was given a new "
           "certificate, make sure of its fingerprint with the host's provider and trust it with "
           "--ca-file FILE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The callback appends to one shared vector, so each case starts with an empty one.
    trace.clear();
    served->login.trust.pins = c.pins;
    const std::optional<HostError> error = ConnectFailure(served->login);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), c.kind);
    EXPECT_EQ(error->fingerprint(), fingerprint);
    EXPECT_EQ(error->what(), c.message);
    // The user name must not be sent until the certificate has been accepted.
    for (const std::string& line : trace) {
      EXPECT_EQ(line.find("> USER"), std::string::npos) << line;
    }
  }

  // One matching pin among several is enough. The CA file is still cleared, so the pin alone
  // carries the trust.
  served->login.trust.pins = {"00:11:22", fingerprint};
  std::unique_ptr<Host> host = ConnectToHost(served->login);
  EXPECT_EQ(host->Fetch("nothing"), std::nullopt);
}

TEST(CurlHostSftpTest, AnUnknownOrChangedHostKeyIsRefusedWithItsFingerprint) {
  auto served = ServeSftp();
  auto other = ServeSftp();  // its known hosts file names another key for the same name
  if (!served || !other) return;
  const std::string fingerprint = served->sftp->host_key_fingerprint();
  // Lies next to the served folder and not inside it, so the final listing of that folder stays
  // empty.
  const fs::path empty = served->disk / "../empty_known_hosts";
  WriteAll(empty, "");
  const fs::path changed = served->disk / "../changed_known_hosts";
  std::string other_line = ReadAll(other->sftp->known_hosts());
  // Drops the host name field but keeps the space after it: a line "NAME TYPE KEY" becomes " TYPE
  // KEY".
  other_line = other_line.substr(other_line.find(' '));
  // Joins this server's name and port to the other server's key, which makes a known host whose
  // key differs. The bracketed form is how OpenSSH writes a host with a port of its own.
  WriteAll(changed, "[localhost]:" + std::to_string(served->sftp->port()) + other_line);
  const std::string name = served->login.address.Name();
  const struct {
    fs::path known_hosts;
    HostError::Kind kind;
    std::string message;
  } cases[] = {
      {empty, HostError::Kind::kUnknownHost,
       name + ": unknown host key " + fingerprint +
           "; if it is the host's own, add it to the known hosts file (--known-hosts FILE)"},
      {changed, HostError::Kind::kChangedHost, name + ": the host key has CHANGED (" + fingerprint},
  };
  for (const auto& c : cases) {
    served->login.trust.known_hosts = Utf16(c.known_hosts.string());
    const std::optional<HostError> error = ConnectFailure(served->login);
    ASSERT_TRUE(error) << c.known_hosts;
    EXPECT_EQ(error->kind(), c.kind);
    EXPECT_EQ(error->fingerprint(), fingerprint);
    // Compares only as many characters as the case gives, since the text for the changed key stops
    // after the fingerprint; the full wording is checked further down.
    EXPECT_EQ(std::string(error->what()).substr(0, c.message.size()), c.message);
  }
  EXPECT_EQ(ReadAll(empty), "");  // the known hosts file is never written

  // A key that the known hosts do not name beside a pin of another key for the host: changed.
  served->login.trust.known_hosts = Utf16(empty.string());
  served->login.trust.pins = {"SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"};
  const std::optional<HostError> refused = ConnectFailure(served->login);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->kind(), HostError::Kind::kChangedHost);
  EXPECT_EQ(refused->fingerprint(), fingerprint);
  EXPECT_EQ(refused->what(),
            name + ": the host key has CHANGED (" + fingerprint +
                "): another machine may stand in for the host; if the host was given a new key, "
                "make sure of it with the host's provider and add it to the known hosts file "
                "(--known-hosts FILE)");

  // The known hosts file is still the empty one, so the matching pin is what lets the connection
  // through; the listing shows that the session works.
  served->login.trust.pins = {fingerprint};
  EXPECT_EQ(ConnectToHost(served->login)->ListFolder(""), std::vector<std::string>());
}

TEST(CurlHostFtpTest, TheTraceShowsTheProtocolWithThePasswordMasked) {
  auto served = ServeFtp();
  if (!served) return;
  std::vector<std::string> trace;
  served->login.trace = [&](const std::string& line) { trace.push_back(line); };
  std::unique_ptr<Host> host = ConnectToHost(served->login);
  // A name that holds the password's text, which the trace masks too.
  MemoryFile file("x");
  host->Store("page-" + served->login.password + ".html", file, [](uint64_t) {});
  bool masked_pass = false;
  for (const std::string& line : trace) {
    EXPECT_EQ(line.find(served->login.password), std::string::npos) << line;
    // The whole line must match, so nothing of the password, not even its length, may remain.
    masked_pass = masked_pass || line == "> PASS ****";
  }
  EXPECT_TRUE(masked_pass);
  // Shows that the upload was traced with its name masked, and not simply left out.
  EXPECT_NE(std::find(trace.begin(), trace.end(), "> STOR page-****.html"), trace.end());
}

TEST(CurlHostFtpTest, RefusalsOfTheHostAreTheirOwnErrors) {
  auto served = ServeFtp();
  if (!served) return;
  served->Put("locked/a.html", "a");
  // Creating or deleting an entry needs write permission on the folder, not on the file, so this
  // blocks both calls below. It follows Put, which has to write there first.
  fs::permissions(served->disk / "locked",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  std::unique_ptr<Host> host = ConnectToHost(served->login);
  const std::string name = served->login.address.Name();
  MemoryFile file("b");
  const struct {
    std::function<void()> call;
    HostError::Kind kind;
    std::string message;
  } cases[] = {
      {[&] { host->Store("locked/b.html", file, [](uint64_t) {}); }, HostError::Kind::kPermission,
       name + ": locked/b.html: permission denied (553)"},
      // A missing file is no failure of Remove; one that the host keeps is.
      {[&] { host->Remove("locked/a.html"); }, HostError::Kind::kPermission,
       name + ": locked/a.html: permission denied (550)"},
      // A line break would end the FTP command and begin another.
      {[&] { host->Store("a\nDELE index.html", file, [](uint64_t) {}); },
       HostError::Kind::kNameRefused,
       name + ": a\\x0aDELE index.html: the host refuses the name: FTP cannot carry a line break "
              "in a name"},
  };
  // The cases share one connection, so a refusal must leave the host usable for the next call.
  for (const auto& c : cases) {
    try {
      c.call();
      // Reached only when the call returned without throwing.
      ADD_FAILURE() << "no error: " << c.message;
    } catch (const HostError& error) {
      EXPECT_EQ(error.what(), c.message);
      EXPECT_EQ(error.kind(), c.kind) << c.message;
    }
  }
  // The refused removal must have left the file in place.
  EXPECT_TRUE(fs::exists(served->disk / "locked/a.html"));
}

}  // namespace
}  // namespace orvandex
