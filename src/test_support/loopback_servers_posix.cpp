#include "test_support/loopback_servers_posix.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "test_support/temp_folder.h"

extern char** environ;

namespace orvandex::test_support {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPureFtpd = "/usr/sbin/pure-ftpd";
constexpr const char* kPurePw = "/usr/bin/pure-pw";  // its mkdb makes the user database
constexpr const char* kSshd = "/usr/sbin/sshd";
constexpr const char* kSshKeygen = "/usr/bin/ssh-keygen";
constexpr const char* kOpenssl = "/usr/bin/openssl";
constexpr const char* kFtpUser = "publisher";
constexpr int kPassivePorts = 32;  // enough for four connections that reopen data channels
constexpr auto kStartTimeout = std::chrono::seconds(20);

// The reason a server cannot run here, or "" when it can.
std::string MissingProgram(std::initializer_list<const char*> programs) {
  for (const char* program : programs) {
    if (::access(program, X_OK) != 0) return std::string(program) + " is not installed";
  }
  return "";
}

// Marks the running test skipped; the caller then gets no server and returns.
void Skip(const std::string& why) { GTEST_SKIP() << why; }

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a shell command line with `input` on its standard input, its output appended to `log`.
// Returns true iff it exits with 0; otherwise the test fails with the log.
bool RunTool(const std::string& command, const fs::path& log, const std::string& input = "") {
  const std::string line = command + " >>" + Quoted(log.string()) + " 2>&1";
  FILE* pipe = ::popen(line.c_str(), "w");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return false;
  }
  std::fwrite(input.data(), 1, input.size(), pipe);
  const int status = ::pclose(pipe);
  if (status != 0) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    ADD_FAILURE() << command << " failed:\n" << text.str();
    return false;
  }
  return true;
}

// The standard output of a shell command line; "" and a failed test when it does not exit with 0.
std::string ToolOutput(const std::string& command) {
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return "";
  std::string text;
  char buffer[512];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  if (::pclose(pipe) != 0) {
    ADD_FAILURE() << command << " failed:\n" << text;
    return "";
  }
  return text;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A socket bound to `port` (0: any free one) on 127.0.0.1, or -1; `port` gets the bound port.
int BindLoopback(int& port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t size = sizeof address;
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(s);
    return -1;
  }
  port = ntohs(address.sin_port);
  return s;
}

int FreePort() {
  int port = 0;
  const int s = BindLoopback(port);
  if (s < 0) return 0;
  ::close(s);
  return port;
}

// The first of `count` consecutive ports that are all free on 127.0.0.1 now, or 0.
int FreePortRange(int count) {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> first(20000, 60000 - count);
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int low = first(random);
    std::vector<int> sockets;
    for (int port = low; port < low + count; ++port) {
      int bound = port;
      const int s = BindLoopback(bound);
      if (s < 0) break;
      sockets.push_back(s);
    }
    const bool all = static_cast<int>(sockets.size()) == count;
    for (int s : sockets) ::close(s);
    if (all) return low;
  }
  return 0;
}

bool Accepts(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(s);
  return connected;
}

// A server program started in a process group of its own, with its output going to `log`, so
// that it and the children it forks for each connection can all be stopped, and only they. The
// server is also ended when the test process dies without stopping it (a crash, an abort of a
// sanitizer, a kill of a test that hangs): the kernel sends it SIGTERM then.
class ServerProcess {
 public:
  ServerProcess() = default;
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess() { Stop(); }

  bool Start(const std::vector<std::string>& words, const fs::path& log) {
    std::vector<std::string> copy = words;
    std::vector<char*> argv;
    for (std::string& word : copy) argv.push_back(word.data());
    argv.push_back(nullptr);
    // Everything the child needs is made before the fork: after it, only calls that are safe
    // in a child of a process with threads.
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const pid_t test_process = ::getpid();
    sigset_t none;
    sigemptyset(&none);
    if (input >= 0 && output >= 0) pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      // The test process may have died before the call above took effect.
      if (::getppid() != test_process) ::_exit(127);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::dup2(input, STDIN_FILENO);
      ::dup2(output, STDOUT_FILENO);
      ::dup2(output, STDERR_FILENO);
      ::execve(argv[0], argv.data(), environ);
      ::_exit(127);
    }
    // In the parent too, so that the group is there before the child runs (a Stop at once).
    if (pid_ > 0) ::setpgid(pid_, pid_);
    if (input >= 0) ::close(input);
    if (output >= 0) ::close(output);
    if (pid_ < 0) pid_ = -1;
    return pid_ > 0;
  }

  // Waits until the server accepts a connection on `port`; false when it ended or took too long.
  bool WaitUntilAccepting(int port) {
    const auto give_up = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < give_up) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      if (Accepts(port)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Ends the server and every process of its group: SIGTERM, a wait for the server itself, and
  // SIGKILL for any connection's process that is still there.
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::kill(-pid_, SIGKILL);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// A self-signed certificate for localhost and 127.0.0.1: `key_and_certificate` holds both (as
// pure-ftpd reads them), `certificate` the certificate alone (as a client trusts it).
bool MakeCertificate(const fs::path& folder, const fs::path& key_and_certificate,
                     const fs::path& certificate, const fs::path& log) {
  const fs::path key = folder / "key.pem";
  if (!RunTool(std::string(kOpenssl) + " req -x509 -newkey rsa:2048 -nodes -days 2 -subj " +
                   "/CN=localhost -addext " + Quoted("subjectAltName=DNS:localhost,IP:127.0.0.1") +
                   " -keyout " + Quoted(key.string()) + " -out " + Quoted(certificate.string()),
               log)) {
    return false;
  }
  std::ofstream(key_and_certificate, std::ios::binary) << ReadAll(key) << ReadAll(certificate);
  return true;
}

std::string RandomPassword() {
  std::mt19937 random(std::random_device{}());
  const std::string letters = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string password = "Pw";
  for (int i = 0; i < 14; ++i) password += letters[random() % letters.size()];
  return password;
}

// The virtual user's files belong to the machine's "nobody" when the tests run as root (a
// virtual user with the administrator's number is no host's case), else to the test's user.
void OwnerOfVirtualUser(uid_t& uid, gid_t& gid) {
  uid = ::getuid();
  gid = ::getgid();
  if (uid != 0) return;
  if (const passwd* nobody = ::getpwnam("nobody")) {
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
  }
}

// Writes pure-pw's user file `base`/pureftpd.passwd with one virtual user chrooted to `home`.
// The line is pure-pw's own ("name:hash:uid:gid::home/./", five empty fields, the quotas of
// files and bytes, five more empty fields), written here because `pure-pw useradd` hashes with a
// cost that makes every login take seconds on this machine: the password is hashed with SHA-512
// crypt, which pure-ftpd takes as well. `quota_bytes` is what `pure-pw useradd -N` writes there
// (its megabytes as bytes); 0 leaves the field empty, with no quota.
bool MakeVirtualUser(const std::string& name, const std::string& password, uid_t uid, gid_t gid,
                     const fs::path& home, const fs::path& base, uint64_t quota_bytes) {
  const fs::path password_file = base / "password.txt";
  std::ofstream(password_file) << password << "\n";
  std::string hash =
      ToolOutput(std::string(kOpenssl) + " passwd -6 -stdin <" + Quoted(password_file.string()));
  fs::remove(password_file);
  while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r')) hash.pop_back();
  if (hash.rfind("$6$", 0) != 0) return false;
  const std::string quota = quota_bytes == 0 ? "" : std::to_string(quota_bytes);
  std::ofstream(base / "pureftpd.passwd")
      << name << ":" << hash << ":" << uid << ":" << gid << "::" << home.string()
      << "/./:::::::" << quota << ":::::\n";
  return true;
}

}  // namespace

struct FtpServer::State {
  TempFolder temp;
  int port = 0;
  std::string user = kFtpUser;
  std::string password = RandomPassword();
  std::string folder;
  std::string ca_file;
  fs::path transfer_log;
  ServerProcess process;
};

// Starts pure-ftpd. When it cannot run here the test is marked skipped and null comes back: the
// caller returns (`if (!server) return;`). Any other failure fails the test and gives null too.
std::unique_ptr<FtpServer> FtpServer::Start(Options options) {
  if (const std::string missing = MissingProgram({kPureFtpd, kPurePw, kOpenssl});
      !missing.empty()) {
    Skip(missing);
    return nullptr;
  }
  if (::geteuid() != 0) {
    Skip("pure-ftpd needs the administrator's rights for its chroot");
    return nullptr;
  }
  if (options.implicit_tls) {
    Skip("this machine's pure-ftpd serves no implicit TLS (ftps://)");
    return nullptr;
  }
  auto server = std::unique_ptr<FtpServer>(new FtpServer);
  server->state_ = std::make_unique<State>();
  State& s = *server->state_;
  const fs::path base = s.temp.path();
  const fs::path log = base / "tools.log";
  const fs::path home = base / "home";
  fs::create_directory(home);
  uid_t uid = 0;
  gid_t gid = 0;
  OwnerOfVirtualUser(uid, gid);
  if (::chown(home.c_str(), uid, gid) != 0) ADD_FAILURE() << "cannot give " << home << " away";
  s.folder = home.string() + "/";
  s.ca_file = (base / "certificate.pem").string();
  s.transfer_log = base / "transfers.log";
  const fs::path passwd = base / "pureftpd.passwd";
  const fs::path pdb = base / "pureftpd.pdb";
  const fs::path key_and_certificate = base / "server.pem";
  if (!MakeCertificate(base, key_and_certificate, s.ca_file, log)) return nullptr;
  if (!MakeVirtualUser(s.user, s.password, uid, gid, home, base, options.quota_bytes) ||
      !RunTool(
          std::string(kPurePw) + " mkdb " + Quoted(pdb.string()) + " -f " + Quoted(passwd.string()),
          log)) {
    return nullptr;
  }
  s.port = FreePort();
  const int low = FreePortRange(kPassivePorts);
  if (s.port == 0 || low == 0) {
    ADD_FAILURE() << "no free ports on 127.0.0.1";
    return nullptr;
  }
  std::vector<std::string> words = {
      kPureFtpd,
      "-S",
      "127.0.0.1," + std::to_string(s.port),
      "-l",
      "puredb:" + pdb.string(),
      "-E",
      "-A",
      "-D",
      "-H",
      "-Y",
      !options.offer_tls    ? "0"
      : options.require_tls ? "2"
                            : "1",
      "-2",
      key_and_certificate.string(),
      "-p",
      std::to_string(low) + ":" + std::to_string(low + kPassivePorts - 1),
      "-O",
      "clf:" + s.transfer_log.string()};
  if (options.forbid_dot_files) words.push_back("-x");
  const fs::path server_log = base / "pure-ftpd.log";
  if (!s.process.Start(words, server_log) || !s.process.WaitUntilAccepting(s.port)) {
    ADD_FAILURE() << "pure-ftpd did not start:\n" << ReadAll(server_log);
    return nullptr;
  }
  return server;
}

FtpServer::~FtpServer() = default;

int FtpServer::port() const { return state_->port; }
const std::string& FtpServer::user() const { return state_->user; }
const std::string& FtpServer::password() const { return state_->password; }
const std::string& FtpServer::folder() const { return state_->folder; }
const std::string& FtpServer::ca_file() const { return state_->ca_file; }

// The transfer log in the common log format has one line per transfer:
// `127.0.0.1 - publisher [25/Dec/2026:13:56:00 +0000] "PUT /files/a.html" 200 1234`.
std::vector<std::string> FtpServer::StoredPaths() const {
  std::vector<std::string> paths;
  std::istringstream lines(ReadAll(state_->transfer_log));
  const std::string put = "\"PUT ";
  for (std::string line; std::getline(lines, line);) {
    const size_t start = line.find(put);
    const size_t end = line.rfind('"');
    if (start == std::string::npos || end <= start + put.size()) continue;
    std::string path = line.substr(start + put.size(), end - start - put.size());
    const std::string home = state_->folder;
    if (path.compare(0, home.size(), home) == 0) {
      path.erase(0, home.size());
    } else if (!path.empty() && path[0] == '/') {
      path.erase(0, 1);
    }
    paths.push_back(path);
  }
  return paths;
}

std::string FtpServer::Url(const std::string& folder) const {
  return "ftpes://" + state_->user + "@localhost:" + std::to_string(state_->port) + "/" + folder;
}

struct SftpServer::State {
  TempFolder temp;
  int port = 0;
  std::string user;
  std::string identity;
  std::string known_hosts;
  std::string folder;
  std::string host_key_fingerprint;
  ServerProcess process;
};

namespace {

// The lines of an sshd configuration that serves SFTP on loopback to the holder of one key,
// with an RSA host key (the one kind that every client of the Windows build knows).
std::string SshdConfig(int port, const fs::path& base) {
  const std::string algorithms = "rsa-sha2-512,rsa-sha2-256,ssh-rsa";
  return "Port " + std::to_string(port) + "\nListenAddress 127.0.0.1\nHostKey " +
         (base / "host_key").string() + "\nPidFile " + (base / "sshd.pid").string() +
         "\nAuthorizedKeysFile " + (base / "authorized_keys").string() + "\nHostKeyAlgorithms " +
         algorithms + "\nPubkeyAcceptedAlgorithms " + algorithms +
         "\nUsePAM no\nStrictModes no\nPasswordAuthentication no\n"
         "KbdInteractiveAuthentication no\nPermitRootLogin prohibit-password\n"
         "Subsystem sftp internal-sftp\n";
}

// "SHA256:..." from `ssh-keygen -l -E sha256` of a public key: "3072 SHA256:... comment (RSA)".
std::string Fingerprint(const fs::path& public_key) {
  std::istringstream words(
      ToolOutput(std::string(kSshKeygen) + " -l -E sha256 -f " + Quoted(public_key.string())));
  std::string bits, fingerprint;
  words >> bits >> fingerprint;
  return fingerprint;
}

// Makes an RSA key pair without a passphrase, in PEM form (which every libssh2 reads).
bool MakeKey(const fs::path& key, const fs::path& log) {
  return RunTool(std::string(kSshKeygen) + " -q -t rsa -b 3072 -m PEM -N '' -C orvandex-test -f " +
                     Quoted(key.string()),
                 log);
}

}  // namespace

// Starts sshd; skips and gives null as FtpServer::Start does.
std::unique_ptr<SftpServer> SftpServer::Start() {
  if (const std::string missing = MissingProgram({kSshd, kSshKeygen}); !missing.empty()) {
    Skip(missing);
    return nullptr;
  }
  const passwd* self = ::getpwuid(::getuid());
  if (self == nullptr) {
    Skip("the test's user has no name");
    return nullptr;
  }
  std::error_code ec;
  fs::create_directories("/run/sshd", ec);  // sshd's privilege separation needs it
  auto server = std::unique_ptr<SftpServer>(new SftpServer);
  server->state_ = std::make_unique<State>();
  State& s = *server->state_;
  const fs::path base = s.temp.path();
  const fs::path log = base / "tools.log";
  s.user = self->pw_name;
  s.identity = (base / "identity").string();
  s.known_hosts = (base / "known_hosts").string();
  s.folder = (base / "site").string() + "/";
  fs::create_directory(base / "site");
  if (!MakeKey(base / "host_key", log) || !MakeKey(s.identity, log)) return nullptr;
  std::ofstream(base / "authorized_keys") << ReadAll(s.identity + ".pub");
  s.host_key_fingerprint = Fingerprint(base / "host_key.pub");
  s.port = FreePort();
  if (s.port == 0 || s.host_key_fingerprint.empty()) {
    ADD_FAILURE() << "no free port on 127.0.0.1 or no host key fingerprint";
    return nullptr;
  }
  std::istringstream host_key(ReadAll(base / "host_key.pub"));
  std::string kind, blob;
  host_key >> kind >> blob;
  const std::string port = std::to_string(s.port);
  std::ofstream(s.known_hosts) << "[localhost]:" << port << " " << kind << " " << blob << "\n"
                               << "[127.0.0.1]:" << port << " " << kind << " " << blob << "\n";
  const fs::path config = base / "sshd_config";
  std::ofstream(config) << SshdConfig(s.port, base);
  const fs::path server_log = base / "sshd.log";
  if (!s.process.Start({kSshd, "-f", config.string(), "-D", "-e"}, server_log) ||
      !s.process.WaitUntilAccepting(s.port)) {
    ADD_FAILURE() << "sshd did not start:\n" << ReadAll(server_log);
    return nullptr;
  }
  return server;
}

SftpServer::~SftpServer() = default;

int SftpServer::port() const { return state_->port; }
const std::string& SftpServer::user() const { return state_->user; }
const std::string& SftpServer::identity() const { return state_->identity; }
const std::string& SftpServer::known_hosts() const { return state_->known_hosts; }
const std::string& SftpServer::folder() const { return state_->folder; }
const std::string& SftpServer::host_key_fingerprint() const { return state_->host_key_fingerprint; }

std::string SftpServer::Url() const {
  return "sftp://" + state_->user + "@localhost:" + std::to_string(state_->port) + state_->folder;
}

}  // namespace orvandex::test_support
