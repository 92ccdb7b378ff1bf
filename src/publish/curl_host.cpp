// The Host of a web host reached over FTP with TLS, implicit FTPS or SFTP, through libcurl's easy
// interface. One easy handle per Host keeps its connection open, so that every call after the
// first reuses the login. Each call resets the handle and sets every option again, so that no
// option of one call reaches the next.
//
// FTP paths: a call that moves no file names it by its path from the login folder and lets
// libcurl send it whole (CURLFTPMETHOD_NOCWD); a store walks folder by folder (the default
// method), so that missing folders are made on the way. Commands sent by CURLOPT_QUOTE run before
// libcurl changes folder, in whatever folder the last call left, so they name absolute paths:
// the login folder (the answer to PWD at login) followed by the path. Each such command may
// fail without ending the request, and its own answer tells the outcome: a failed command would
// make libcurl close the connection, and with it the login.
//
// Trust: FTPS verifies the certificate against the system's store and the user's CA file. With
// OpenSSL, CURLOPT_CAINFO names the file and libcurl's built-in CURLOPT_CAPATH (the system's
// folder of certificates) still counts; Schannel takes the file alone. An untrusted certificate
// is named by its SHA-256, read by a second connection that verifies nothing and logs in as a
// user that is never a real one. A pinned certificate (its SHA-256 among the pins) is taken in
// the place of verification: the login connects with verification off but requires the public
// key of the pinned certificate in the handshake itself (CURLOPT_PINNEDPUBLICKEY), so the
// password only reaches the holder of that key. SFTP takes a host key that the known hosts
// file lists for the host, or whose "SHA256:" fingerprint is pinned; it never writes that file.
// Where pins are given for the host, a certificate or host key that none of them names (and that
// is not trusted otherwise) is refused as a changed one, never offered for trust as a new one.
#include <curl/curl.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "platform/codec.h"
#include "platform/curl_library.h"
#include "platform/file_system.h"
#include "platform/system_certificates.h"
#include "publish/curl_certificate.h"
#include "publish/curl_protocol_trace.h"
#include "publish/host.h"
#include "store/sha256.h"

namespace orvandex {
namespace {

constexpr long kConnectTimeoutSeconds = 30;
// A transfer that moves less than this many bytes per second over this many seconds is stalled.
constexpr long kStalledBytesPerSecond = 1;
constexpr long kStalledSeconds = 60;
constexpr size_t kFetchLimit = size_t{16} << 20;
constexpr std::string_view kFetchLimitText = "16 MiB";
// A folder's names (50,000 film pages are about 1.5 MB of them).
constexpr size_t kListingLimit = size_t{256} << 20;
// The user that the connection which only fetches an untrusted certificate logs in as: never a
// real user's name, so that no real name or password crosses a connection that is not verified.
constexpr char kCertificateCheckUser[] = "orvandex-certificate-check";
constexpr char kKnownHostsInHome[] = ".ssh/known_hosts";
constexpr char16_t kPublicKeySuffix[] = u".pub";

// What Windows' sockets report for a refused connection (WSAECONNREFUSED), beside ECONNREFUSED.
constexpr long kWinsockConnectionRefused = 10061;

// FTP answers that a failure is told by.
constexpr long kFtpFileUnavailable = 550;
constexpr long kFtpNameNotAllowed = 553;
constexpr long kFtpNoSpace = 452;
constexpr long kFtpStorageExceeded = 552;
constexpr std::string_view kFtpStoreBrokenOff =
    "the transfer was broken off, as a host does when its disk is full or a quota is reached";
// The answers to STAT that carry a listing: of a file or folder, or the system's status.
constexpr long kFtpFileStatus = 213;
constexpr long kFtpSystemStatus = 211;
constexpr long kFtpFolderStatus = 212;
// The fields of an "ls -l" line before the name: mode, links, owner, group, size, month, day,
// time or year.
constexpr int kListingFieldsBeforeName = 8;
// Before a command of CURLOPT_QUOTE: its failure does not end the request (nor the connection,
// which libcurl closes after a failed command); its answer is read from the protocol's lines.
constexpr char kMayFail[] = "*";

void InitCurlOnce() {
  static std::once_flag once;
  static CURLcode result = CURLE_OK;
  std::call_once(once, [] { result = Curl().global_init(CURL_GLOBAL_DEFAULT); });
  if (result != CURLE_OK) {
    throw HostError(HostError::Kind::kOther,
                    std::string("libcurl cannot start: ") + Curl().easy_strerror(result));
  }
}

struct EasyDeleter {
  void operator()(CURL* curl) const { Curl().easy_cleanup(curl); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

Easy NewEasy() {
  Easy easy(Curl().easy_init());
  if (!easy) throw HostError(HostError::Kind::kOther, "libcurl cannot make a connection handle");
  return easy;
}

// A list of commands for CURLOPT_QUOTE, alive until the request is done.
class CommandList {
 public:
  CommandList() = default;
  CommandList(const CommandList&) = delete;
  CommandList& operator=(const CommandList&) = delete;
  ~CommandList() { Curl().slist_free_all(list_); }
  void Add(const std::string& command) { list_ = Curl().slist_append(list_, command.c_str()); }
  curl_slist* get() const { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

// The bytes a request receives, up to a bound.
struct Sink {
  std::string bytes;
  size_t limit = 0;
  bool over = false;
};

size_t WriteToSink(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t length = size * count;
  if (sink->bytes.size() + length > sink->limit) {
    sink->over = true;
    return 0;
  }
  sink->bytes.append(data, length);
  return length;
}

// The file a store sends, and the caller's count of bytes sent; an exception of either is kept
// to be thrown again once libcurl has returned.
struct Source {
  ReadableFile* file = nullptr;
  const std::function<void(uint64_t)>* sent = nullptr;
  uint64_t reported = 0;
  std::exception_ptr failure;
};

size_t ReadFromSource(char* buffer, size_t size, size_t count, void* user) {
  auto* source = static_cast<Source*>(user);
  try {
    return source->file->Read(buffer, size * count);
  } catch (...) {
    source->failure = std::current_exception();
    return CURL_READFUNC_ABORT;
  }
}

int ReportSent(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
  auto* source = static_cast<Source*>(user);
  if (sent <= 0 || static_cast<uint64_t>(sent) == source->reported) return 0;
  source->reported = static_cast<uint64_t>(sent);
  try {
    (*source->sent)(source->reported);
    return 0;
  } catch (...) {
    source->failure = std::current_exception();
    return 1;
  }
}

std::string CurlSchemeOf(Scheme scheme) {
  switch (scheme) {
    case Scheme::kFtps: return "ftps";
    case Scheme::kSftp: return "sftp";
    case Scheme::kFtpes:
    case Scheme::kFtp: return "ftp";
  }
  return "ftp";
}

// The path with each of its "/"-separated parts percent-encoded, for a URL.
std::string EscapedPath(CURL* curl, std::string_view path) {
  std::string escaped;
  for (size_t start = 0;;) {
    const size_t end = path.find('/', start);
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty()) {
      char* text = Curl().easy_escape(curl, part.data(), static_cast<int>(part.size()));
      if (!text) throw HostError(HostError::Kind::kOther, "libcurl cannot encode a path");
      escaped += text;
      Curl().free(text);
    }
    if (end == std::string_view::npos) break;
    escaped += '/';
    start = end + 1;
  }
  return escaped;
}

// "a/b" + "c" = "a/b/c", with no doubled or leading "/" made by an empty part.
std::string Joined(const std::string& folder, const std::string& path) {
  if (folder.empty()) return path;
  if (path.empty()) return folder;
  return folder.back() == '/' ? folder + path : folder + "/" + path;
}

// A path inside double quotes, as libcurl's SFTP commands read it.
std::string Quoted(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string KnownHostsFile(const HostTrust& trust) {
  if (!trust.known_hosts.empty()) return Utf8(trust.known_hosts);
  // Windows names the user's folder USERPROFILE (Wine passes HOME on, a path of the other system).
  const char* home = std::getenv("USERPROFILE");
  if (!home || !*home) home = std::getenv("HOME");
  return Joined(home ? home : "", kKnownHostsInHome);
}

bool IsPinned(const HostTrust& trust, std::string_view fingerprint) {
  for (const std::string& pin : trust.pins) {
    if (SameFingerprint(pin, fingerprint)) return true;
  }
  return false;
}

int StopOnceCertificateIsShown(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  curl_certinfo* info = nullptr;
  return Curl().easy_getinfo(static_cast<CURL*>(user), CURLINFO_CERTINFO, &info) == CURLE_OK &&
         info && info->num_of_certs > 0;
}

// The code of an FTP answer ("550 No such file" is 550); 0 when there is none.
long FtpCodeOf(std::string_view answer) {
  if (answer.size() < 3) return 0;
  long code = 0;
  for (char c : answer.substr(0, 3)) {
    if (c < '0' || c > '9') return 0;
    code = code * 10 + (c - '0');
  }
  return code;
}

bool FtpSucceeded(std::string_view answer) {
  const long code = FtpCodeOf(answer);
  return code >= 100 && code < 400;
}

// The name with its control characters written as "\xNN", so that a message stays one line.
std::string OnOneLine(std::string_view name) {
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string text;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      text += c;
    } else {
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 0x0F];
    }
  }
  return text;
}

// A failure as the user is told it.
struct Failure {
  HostError::Kind kind;
  std::string reason;
  std::string fingerprint = {};
};

class CurlHost final : public Host {
 public:
  explicit CurlHost(const HostLogin& login);

  std::optional<std::string> Fetch(const std::string& path) override;
  void Store(const std::string& path, ReadableFile& source,
             const std::function<void(uint64_t)>& sent) override;
  Renamed Rename(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override;
  std::vector<std::string> ListFolder(const std::string& folder) override;

  // libcurl's callbacks.
  void TakeProtocolText(curl_infotype type, std::string_view text);
  int CheckHostKey(const curl_khkey* found, curl_khmatch match);

 private:
  bool ftp() const { return login_.address.scheme != Scheme::kSftp; }
  std::string BaseUrl() const;
  std::string UrlOf(const std::string& path) const;
  std::string FtpCommandPath(const std::string& path) const;
  std::string SftpPath(const std::string& path) const;
  void RefuseLineBreaks(const std::string& path) const;

  void LogIn();
  void Prepare(const std::string& url);
  void SetTrustOptions();
  CURLcode Perform();
  CURLcode RunCommands(const CommandList& commands);
  long ResponseCode() const;
  Renamed FtpRename(const std::string& from, const std::string& to);
  void FtpRemove(const std::string& path);
  bool FtpFileExists(const std::string& path);
  std::optional<std::vector<std::string>> FtpStatListing(const std::string& folder);

  [[noreturn]] void Fail(CURLcode code, const std::string& file);
  [[noreturn]] void FailWith(Failure failure, const std::string& file);
  Failure Describe(CURLcode code);
  static Failure DescribeFtpAnswer(const std::string& answer);
  Failure DescribeUntrustedCertificate();
  static Failure ChangedCertificate(const std::string& fingerprint);
  Failure DescribeHostKey();
  std::optional<std::string> FetchCertificateDer();

  HostLogin login_;
  Easy curl_;
  CurlProtocolTrace protocol_;
  char error_[CURL_ERROR_SIZE] = {};
  std::string login_folder_;  // FTP: the folder the login starts in, as PWD named it
  // FTPS: "sha256//…" of the key of a pinned certificate, which then stands for verification.
  std::string pinned_key_;
  // FTPS where the TLS library is given its trust as a bundle (Windows): the system's roots and
  // the --ca-file.
  std::optional<std::string> trust_bundle_;
  // SFTP: the host key the last handshake was shown, and what the known hosts said of it.
  std::string host_key_fingerprint_;
  std::optional<curl_khmatch> refused_host_key_;
};

int TakeDebugText(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  static_cast<CurlHost*>(user)->TakeProtocolText(type, std::string_view(data, size));
  return 0;
}

int CheckHostKeyOf(CURL*, const curl_khkey*, const curl_khkey* found, curl_khmatch match,
                   void* user) {
  return static_cast<CurlHost*>(user)->CheckHostKey(found, match);
}

// The bytes of a certificate file that the user gives to trust (--ca-file), bounded, as any
// file a user names may be anything.
std::string CertificateFileBytes(const std::u16string& path) {
  constexpr size_t kMostBytes = 4 << 20;
  const std::unique_ptr<ReadableFile> file = FileSystem::Default().OpenForReading(path);
  std::string bytes;
  char buffer[64 << 10];
  while (const size_t n = file->Read(buffer, sizeof buffer)) {
    bytes.append(buffer, n);
    if (bytes.size() > kMostBytes) throw Error(Utf8(path) + ": too large for a certificate file");
  }
  return bytes;
}

// The trust of an FTPS login as one bundle, where the system's TLS layer is given it so: the
// system's roots, and the --ca-file beside them (rather than instead of them). nullopt where the
// TLS library reads the system's store itself.
std::optional<std::string> TrustBundleOf(const HostTrust& trust) {
  std::optional<std::string> bundle = SystemRootCertificatesPem();
  if (!bundle) return std::nullopt;
  if (!trust.ca_file.empty()) *bundle += "\n" + CertificateFileBytes(trust.ca_file);
  if (bundle->empty()) return std::nullopt;
  return bundle;
}

CurlHost::CurlHost(const HostLogin& login)
    : login_(login), curl_(NewEasy()), protocol_(login.password, login.trace) {
  if (ftp() && login.address.scheme != Scheme::kFtp) trust_bundle_ = TrustBundleOf(login.trust);
  LogIn();
}

std::string CurlHost::BaseUrl() const {
  const std::string& host = login_.address.host;
  const bool ipv6 = host.find(':') != std::string::npos;
  return CurlSchemeOf(login_.address.scheme) + "://" + (ipv6 ? "[" + host + "]" : host) + ":" +
         std::to_string(login_.address.port) + "/";
}

// FTP: the folder's path from the login folder (the URL's path less its first "/"); SFTP: the
// absolute path.
std::string CurlHost::UrlOf(const std::string& path) const {
  if (ftp()) {
    std::string folder = login_.address.folder;
    if (!folder.empty() && folder.front() == '/') folder.erase(0, 1);
    return BaseUrl() + EscapedPath(curl_.get(), Joined(folder, path));
  }
  return BaseUrl() + EscapedPath(curl_.get(), SftpPath(path).substr(1));
}

std::string CurlHost::FtpCommandPath(const std::string& path) const {
  std::string folder = login_.address.folder;
  if (!folder.empty() && folder.front() == '/') folder.erase(0, 1);
  const std::string relative = Joined(folder, path);
  if (!relative.empty() && relative.front() == '/') return relative;
  return Joined(login_folder_.empty() ? "/" : login_folder_, relative);
}

std::string CurlHost::SftpPath(const std::string& path) const {
  return Joined(login_.address.folder.empty() ? "/" : login_.address.folder, path);
}

// FTP carries a command on one line: a name with a line break in it cannot be sent.
void CurlHost::RefuseLineBreaks(const std::string& path) const {
  if (ftp() && path.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    throw HostError(HostError::Kind::kNameRefused,
                    login_.address.Name() + ": " + OnOneLine(path) +
                        ": the host refuses the name: FTP cannot carry a line break in a name");
  }
}

void CurlHost::LogIn() {
  if (login_.address.scheme == Scheme::kFtp && !login_.plain_ftp) {
    throw HostError(
        HostError::Kind::kNoTls,
        login_.address.Name() +
            ": ftp:// sends the password in the clear; it is used only with --plain-ftp");
  }
  Prepare(BaseUrl());
  Curl().easy_setopt(curl_.get(), CURLOPT_NOBODY, 1L);
  CURLcode code = Perform();
  if (code == CURLE_PEER_FAILED_VERIFICATION && ftp() && !login_.trust.pins.empty()) {
    // A certificate the user pinned stands for verification: its key is required within the
    // handshake, so that the password crosses only a connection to that key's holder. One that
    // is none of the pins is another certificate than the one the user trusted for this host.
    const std::optional<std::string> der = FetchCertificateDer();
    if (!der) Fail(code, "");
    const std::string fingerprint = CertificateFingerprint(*der);
    if (!IsPinned(login_.trust, fingerprint)) FailWith(ChangedCertificate(fingerprint), "");
    pinned_key_ = PublicKeyPin(*der).value_or("");
    Prepare(BaseUrl());
    Curl().easy_setopt(curl_.get(), CURLOPT_NOBODY, 1L);
    code = Perform();
  }
  if (code != CURLE_OK) Fail(code, "");
  if (ftp()) {
    char* entry = nullptr;
    Curl().easy_getinfo(curl_.get(), CURLINFO_FTP_ENTRY_PATH, &entry);
    login_folder_ = entry ? entry : "/";
  }
}

void CurlHost::Prepare(const std::string& url) {
  CURL* curl = curl_.get();
  Curl().easy_reset(curl);
  error_[0] = '\0';
  Curl().easy_setopt(curl, CURLOPT_ERRORBUFFER, error_);
  Curl().easy_setopt(curl, CURLOPT_URL, url.c_str());
  Curl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, ftp() ? "ftp,ftps" : "sftp");
  Curl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  Curl().easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kStalledBytesPerSecond);
  Curl().easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStalledSeconds);
  Curl().easy_setopt(curl, CURLOPT_VERBOSE, 1L);
  Curl().easy_setopt(curl, CURLOPT_DEBUGFUNCTION, TakeDebugText);
  Curl().easy_setopt(curl, CURLOPT_DEBUGDATA, this);
  if (!login_.address.user.empty()) {
    Curl().easy_setopt(curl, CURLOPT_USERNAME, login_.address.user.c_str());
    Curl().easy_setopt(curl, CURLOPT_PASSWORD, login_.password.c_str());
  }
  if (ftp()) Curl().easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long{CURLFTPMETHOD_NOCWD});
  SetTrustOptions();
}

void CurlHost::SetTrustOptions() {
  CURL* curl = curl_.get();
  const HostTrust& trust = login_.trust;
  if (ftp()) {
    const bool tls = login_.address.scheme != Scheme::kFtp;
    Curl().easy_setopt(curl, CURLOPT_USE_SSL, long{tls ? CURLUSESSL_ALL : CURLUSESSL_NONE});
    // With OpenSSL, libcurl's own folder of the system's certificates (CURLOPT_CAPATH) stays
    // beside the file. Schannel would take a file alone, and without one leaves the check to
    // the system's TLS layer: it gets the system's roots and the file as one bundle, which
    // libcurl checks the host's certificate against itself.
    if (trust_bundle_) {
      curl_blob blob{trust_bundle_->data(), trust_bundle_->size(), CURL_BLOB_COPY};
      Curl().easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
    } else if (!trust.ca_file.empty()) {
      Curl().easy_setopt(curl, CURLOPT_CAINFO, Utf8(trust.ca_file).c_str());
    }
    if (!pinned_key_.empty()) {
      Curl().easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
      Curl().easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
      Curl().easy_setopt(curl, CURLOPT_PINNEDPUBLICKEY, pinned_key_.c_str());
    }
    return;
  }
  Curl().easy_setopt(curl, CURLOPT_SSH_KNOWNHOSTS, KnownHostsFile(trust).c_str());
  Curl().easy_setopt(curl, CURLOPT_SSH_KEYFUNCTION, CheckHostKeyOf);
  Curl().easy_setopt(curl, CURLOPT_SSH_KEYDATA, this);
  if (trust.identity.empty()) {
    Curl().easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES,
                       long{CURLSSH_AUTH_AGENT | CURLSSH_AUTH_PASSWORD});
    return;
  }
  Curl().easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES,
                     long{CURLSSH_AUTH_PUBLICKEY | CURLSSH_AUTH_PASSWORD});
  Curl().easy_setopt(curl, CURLOPT_SSH_PRIVATE_KEYFILE, Utf8(trust.identity).c_str());
  const std::u16string public_key = trust.identity + kPublicKeySuffix;
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::path(public_key), error)) {
    Curl().easy_setopt(curl, CURLOPT_SSH_PUBLIC_KEYFILE, Utf8(public_key).c_str());
  }
}

CURLcode CurlHost::Perform() {
  protocol_.Clear();
  refused_host_key_.reset();
  return Curl().easy_perform(curl_.get());
}

// Sends the commands on a request that transfers nothing.
CURLcode CurlHost::RunCommands(const CommandList& commands) {
  Prepare(BaseUrl());
  Curl().easy_setopt(curl_.get(), CURLOPT_NOBODY, 1L);
  Curl().easy_setopt(curl_.get(), CURLOPT_QUOTE, commands.get());
  return Perform();
}

long CurlHost::ResponseCode() const {
  long code = 0;
  Curl().easy_getinfo(curl_.get(), CURLINFO_RESPONSE_CODE, &code);
  return code;
}

void CurlHost::TakeProtocolText(curl_infotype type, std::string_view text) {
  switch (type) {
    case CURLINFO_TEXT: protocol_.Take(CurlProtocolTrace::Direction::kInformation, text); break;
    case CURLINFO_HEADER_IN: protocol_.Take(CurlProtocolTrace::Direction::kReceived, text); break;
    case CURLINFO_HEADER_OUT: protocol_.Take(CurlProtocolTrace::Direction::kSent, text); break;
    default:  // the files' bytes and TLS records stay out of the trace
      break;
  }
}

int CurlHost::CheckHostKey(const curl_khkey* found, curl_khmatch match) {
  host_key_fingerprint_.clear();
  if (found && found->len > 0) {
    host_key_fingerprint_ = SshFingerprintOf(Sha256Of(std::string_view(found->key, found->len)));
  }
  if (match == CURLKHMATCH_OK) return CURLKHSTAT_FINE;
  if (!host_key_fingerprint_.empty() && IsPinned(login_.trust, host_key_fingerprint_)) {
    return CURLKHSTAT_FINE;
  }
  refused_host_key_ = match;
  return CURLKHSTAT_REJECT;
}

std::optional<std::string> CurlHost::Fetch(const std::string& path) {
  RefuseLineBreaks(path);
  Prepare(UrlOf(path));
  Sink sink;
  sink.limit = kFetchLimit;
  Curl().easy_setopt(curl_.get(), CURLOPT_WRITEFUNCTION, WriteToSink);
  Curl().easy_setopt(curl_.get(), CURLOPT_WRITEDATA, &sink);
  const CURLcode code = Perform();
  if (code == CURLE_OK) return std::move(sink.bytes);
  if (sink.over) {
    throw HostError(HostError::Kind::kOther, login_.address.Name() + ": " + path +
                                                 ": larger than " + std::string(kFetchLimitText) +
                                                 ", which is more than this file may hold");
  }
  if (code == CURLE_REMOTE_FILE_NOT_FOUND ||
      (code == CURLE_FTP_COULDNT_RETR_FILE && ResponseCode() == kFtpFileUnavailable)) {
    return std::nullopt;
  }
  Fail(code, path);
}

void CurlHost::Store(const std::string& path, ReadableFile& file,
                     const std::function<void(uint64_t)>& sent) {
  RefuseLineBreaks(path);
  Prepare(UrlOf(path));
  CURL* curl = curl_.get();
  Source source;
  source.file = &file;
  source.sent = &sent;
  // Folder by folder, so that a missing folder is made on the way.
  if (ftp()) Curl().easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long{CURLFTPMETHOD_MULTICWD});
  Curl().easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long{CURLFTP_CREATE_DIR_RETRY});
  Curl().easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  Curl().easy_setopt(curl, CURLOPT_READFUNCTION, ReadFromSource);
  Curl().easy_setopt(curl, CURLOPT_READDATA, &source);
  Curl().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  Curl().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, ReportSent);
  Curl().easy_setopt(curl, CURLOPT_XFERINFODATA, &source);
  const CURLcode code = Perform();
  if (source.failure) std::rethrow_exception(source.failure);
  // A host that stops taking a file (a full disk, a quota) closes the data connection and says
  // why on the control connection; libcurl's next write then fails, and it closes the control
  // connection without reading that answer. A write that fails once the host has accepted the
  // data connection is told so, with that likely cause, rather than as a connection lost.
  if (code == CURLE_SEND_ERROR && ftp() && FtpSucceeded(protocol_.AnswerTo("STOR "))) {
    FailWith({HostError::Kind::kDiskFull, std::string(kFtpStoreBrokenOff)}, path);
  }
  if (code != CURLE_OK) Fail(code, path);
}

Host::Renamed CurlHost::Rename(const std::string& from, const std::string& to) {
  RefuseLineBreaks(from);
  RefuseLineBreaks(to);
  if (ftp()) return FtpRename(from, to);
  CommandList commands;
  commands.Add("rename " + Quoted(SftpPath(from)) + " " + Quoted(SftpPath(to)));
  const CURLcode code = RunCommands(commands);
  if (code == CURLE_OK) return Renamed::kDone;
  // OpenSSH's server answers a plain failure for a target that exists.
  const std::string_view reason = error_;
  if (code == CURLE_QUOTE_ERROR && (reason.find("Operation failed") != std::string_view::npos ||
                                    reason.find("already exists") != std::string_view::npos)) {
    return Renamed::kRefused;
  }
  Fail(code, to);
}

Host::Renamed CurlHost::FtpRename(const std::string& from, const std::string& to) {
  CommandList commands;
  commands.Add(std::string(kMayFail) + "RNFR " + FtpCommandPath(from));
  commands.Add(std::string(kMayFail) + "RNTO " + FtpCommandPath(to));
  const CURLcode code = RunCommands(commands);
  if (code != CURLE_OK) Fail(code, to);
  const std::string from_answer = protocol_.AnswerTo("RNFR ");
  if (!FtpSucceeded(from_answer)) FailWith(DescribeFtpAnswer(from_answer), from);
  const std::string to_answer = protocol_.AnswerTo("RNTO ");
  if (FtpSucceeded(to_answer)) return Renamed::kDone;
  const long answer = FtpCodeOf(to_answer);
  if (answer == kFtpFileUnavailable || answer == kFtpNameNotAllowed) return Renamed::kRefused;
  FailWith(DescribeFtpAnswer(to_answer), to);
}

void CurlHost::Remove(const std::string& path) {
  RefuseLineBreaks(path);
  if (ftp()) return FtpRemove(path);
  CommandList commands;
  commands.Add("rm " + Quoted(SftpPath(path)));
  const CURLcode code = RunCommands(commands);
  if (code == CURLE_OK) return;
  if (code == CURLE_QUOTE_ERROR &&
      std::string_view(error_).find("No such file") != std::string_view::npos) {
    return;
  }
  Fail(code, path);
}

// 550 answers both a missing file and a refused delete; whether the host still knows the file's
// size tells them apart.
void CurlHost::FtpRemove(const std::string& path) {
  CommandList commands;
  commands.Add(std::string(kMayFail) + "DELE " + FtpCommandPath(path));
  const CURLcode code = RunCommands(commands);
  if (code != CURLE_OK) Fail(code, path);
  const std::string answer = protocol_.AnswerTo("DELE ");
  if (FtpSucceeded(answer)) return;
  if (FtpCodeOf(answer) == kFtpFileUnavailable && !FtpFileExists(path)) return;
  FailWith(DescribeFtpAnswer(answer), path);
}

// True iff the FTP host answers SIZE for the path; false when it answers that there is none.
bool CurlHost::FtpFileExists(const std::string& path) {
  CommandList commands;
  commands.Add(std::string(kMayFail) + "SIZE " + FtpCommandPath(path));
  const CURLcode code = RunCommands(commands);
  if (code != CURLE_OK) Fail(code, path);
  const std::string answer = protocol_.AnswerTo("SIZE ");
  if (FtpSucceeded(answer)) return true;
  if (FtpCodeOf(answer) == kFtpFileUnavailable) return false;
  FailWith(DescribeFtpAnswer(answer), path);
}

// The name that an "ls -l" line of a listing gives (a link's target left out), or "" for a line
// of another form.
std::string_view NameInLongListing(std::string_view line) {
  const bool link = !line.empty() && line.front() == 'l';
  size_t at = 0;
  for (int field = 0; field < kListingFieldsBeforeName; ++field) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string_view::npos) return {};
    at = line.find(' ', at);
    if (at == std::string_view::npos) return {};
  }
  std::string_view name = line.substr(at + 1);
  if (link) name = name.substr(0, name.find(" -> "));
  return name;
}

// The names in an FTP folder from the answer to "STAT -a" on the control connection: hidden
// names included, and no data connection, whose end a download of unknown length over Windows'
// Schannel never sees. nullopt where the host does not list that way, or for a folder whose
// name holds a space (which servers take for two arguments), so that NLST is asked instead.
std::optional<std::vector<std::string>> CurlHost::FtpStatListing(const std::string& folder) {
  const std::string path = FtpCommandPath(folder);
  if (path.find_first_of(" \t") != std::string::npos) return std::nullopt;
  CommandList commands;
  commands.Add(std::string(kMayFail) + "STAT -a " + path);
  const CURLcode code = RunCommands(commands);
  if (code != CURLE_OK) Fail(code, folder);
  const std::vector<std::string> lines = protocol_.AnswerLinesTo("STAT ");
  if (lines.empty()) return std::nullopt;
  const long answer = FtpCodeOf(lines.back());
  if (answer != kFtpFileStatus && answer != kFtpSystemStatus && answer != kFtpFolderStatus) {
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (size_t k = 1; k + 1 < lines.size(); ++k) {
    std::string_view line = lines[k];
    if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    const std::string_view name = NameInLongListing(line);
    if (name.empty() || name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  return names;
}

std::vector<std::string> CurlHost::ListFolder(const std::string& folder) {
  RefuseLineBreaks(folder);
  if (ftp()) {
    if (std::optional<std::vector<std::string>> names = FtpStatListing(folder)) return *names;
  }
  const std::string url = UrlOf(folder);
  Prepare(url.back() == '/' ? url : url + "/");
  Sink sink;
  sink.limit = kListingLimit;
  Curl().easy_setopt(curl_.get(), CURLOPT_DIRLISTONLY, 1L);
  Curl().easy_setopt(curl_.get(), CURLOPT_WRITEFUNCTION, WriteToSink);
  Curl().easy_setopt(curl_.get(), CURLOPT_WRITEDATA, &sink);
  const CURLcode code = Perform();
  if (code == CURLE_REMOTE_FILE_NOT_FOUND ||
      (code == CURLE_FTP_COULDNT_RETR_FILE && ResponseCode() == kFtpFileUnavailable)) {
    return {};
  }
  if (code != CURLE_OK) Fail(code, folder);
  std::vector<std::string> names;
  std::string_view text = sink.bytes;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view name = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!name.empty() && name.back() == '\r') name.remove_suffix(1);
    // Some FTP servers answer NLST of a folder with each name's path.
    const size_t slash = name.rfind('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    if (name.empty() || name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  return names;
}

void CurlHost::Fail(CURLcode code, const std::string& file) { FailWith(Describe(code), file); }

void CurlHost::FailWith(Failure failure, const std::string& file) {
  throw HostError(failure.kind, login_.address.Name(), OnOneLine(file), failure.reason,
                  std::move(failure.fingerprint));
}

Failure CurlHost::Describe(CURLcode code) {
  using Kind = HostError::Kind;
  const std::string detail = error_[0] ? error_ : Curl().easy_strerror(code);
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST: return {Kind::kNoConnection, "the host's name is not known"};
    case CURLE_COULDNT_CONNECT: {
      long os_error = 0;
      Curl().easy_getinfo(curl_.get(), CURLINFO_OS_ERRNO, &os_error);
      if (os_error == ECONNREFUSED || os_error == kWinsockConnectionRefused) {
        return {Kind::kNoConnection, "connection refused"};
      }
      return {Kind::kNoConnection, "no connection: " + detail};
    }
    case CURLE_OPERATION_TIMEDOUT: {
      // A request that never reached its transfer waited for the login (the connect timeout).
      curl_off_t ready = 0;
      Curl().easy_getinfo(curl_.get(), CURLINFO_PRETRANSFER_TIME_T, &ready);
      if (ready == 0) {
        return {Kind::kTimeout,
                "no answer within " + std::to_string(kConnectTimeoutSeconds) + " seconds"};
      }
      return {Kind::kTimeout, "the transfer stalled: less than " +
                                  std::to_string(kStalledBytesPerSecond) + " byte a second for " +
                                  std::to_string(kStalledSeconds) + " seconds"};
    }
    case CURLE_LOGIN_DENIED:
      return {Kind::kLoginDenied, "login refused for user \"" + login_.address.user +
                                      (ftp() ? "\": wrong user name or password"
                                             : "\": wrong user name, password or key")};
    case CURLE_USE_SSL_FAILED: return {Kind::kNoTls, "the server does not offer TLS (AUTH TLS)"};
    case CURLE_PEER_FAILED_VERIFICATION:
      return ftp() ? DescribeUntrustedCertificate() : DescribeHostKey();
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      // The certificate changed between the look at it and the login.
      return {Kind::kChangedHost,
              "the host's certificate has CHANGED: another machine may stand in for the host"};
    case CURLE_SSL_CACERT_BADFILE:
      return {Kind::kOther, "the certificate file " + Utf8(login_.trust.ca_file) +
                                " cannot be read as certificates (" + detail + ")"};
    case CURLE_REMOTE_DISK_FULL: return {Kind::kDiskFull, "the host's disk is full"};
    case CURLE_REMOTE_ACCESS_DENIED: return {Kind::kPermission, "permission denied"};
    case CURLE_REMOTE_FILE_NOT_FOUND: return {Kind::kOther, "no such file or folder on the host"};
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING: return {Kind::kNoConnection, "the connection was lost: " + detail};
    default: break;
  }
  if (ftp() && ResponseCode() >= 400) return DescribeFtpAnswer(protocol_.last_answer());
  if (!ftp() && refused_host_key_) return DescribeHostKey();
  return {Kind::kOther, detail};
}

Failure CurlHost::DescribeFtpAnswer(const std::string& text) {
  using Kind = HostError::Kind;
  if (text.empty()) return {Kind::kOther, "the host gave no answer"};
  const long answer = FtpCodeOf(text);
  const std::string code = " (" + std::to_string(answer) + ")";
  // Servers answer a refused permission with several codes (550, 553, 451): their words tell it.
  if (text.find("ermission denied") != std::string::npos) {
    return {Kind::kPermission, "permission denied" + code};
  }
  switch (answer) {
    case kFtpStorageExceeded:
    case kFtpNoSpace: return {Kind::kDiskFull, "the host's disk is full" + code};
    case kFtpNameNotAllowed: return {Kind::kNameRefused, "the host refuses the name" + code};
    case kFtpFileUnavailable:
      if (text.find("No such file") != std::string::npos) {
        return {Kind::kOther, "no such file or folder on the host" + code};
      }
      return {Kind::kOther, "the host answers \"" + text + "\""};
    default: return {Kind::kOther, "the host answers \"" + text + "\""};
  }
}

// Names the certificate the host shows, fetched by a connection that logs in as no real user.
Failure CurlHost::DescribeUntrustedCertificate() {
  const std::optional<std::string> der = FetchCertificateDer();
  if (!der) {
    return {HostError::Kind::kUnknownHost,
            "the host's certificate is not trusted (" + std::string(error_) + ")"};
  }
  const std::string fingerprint = CertificateFingerprint(*der);
  return {HostError::Kind::kUnknownHost,
          "the host's certificate is not trusted (SHA-256 " + fingerprint +
              "); if it is the host's own, trust it with --ca-file FILE",
          fingerprint};
}

// A certificate that none of the host's pins names.
Failure CurlHost::ChangedCertificate(const std::string& fingerprint) {
  return {HostError::Kind::kChangedHost,
          "the host's certificate has CHANGED (SHA-256 " + fingerprint +
              "): another machine may stand in for the host; if the host was given a new "
              "certificate, make sure of its fingerprint with the host's provider and trust it "
              "with --ca-file FILE",
          fingerprint};
}

std::optional<std::string> CurlHost::FetchCertificateDer() {
  Easy check = NewEasy();
  CURL* curl = check.get();
  Curl().easy_setopt(curl, CURLOPT_URL, BaseUrl().c_str());
  Curl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
  Curl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  Curl().easy_setopt(curl, CURLOPT_USE_SSL, long{CURLUSESSL_ALL});
  Curl().easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
  Curl().easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
  Curl().easy_setopt(curl, CURLOPT_CERTINFO, 1L);
  Curl().easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
  Curl().easy_setopt(curl, CURLOPT_USERNAME, kCertificateCheckUser);
  // Only the handshake counts: once the certificate is at hand, the wait for the answer to the
  // login (which a server refuses slowly) is cut short.
  Curl().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  Curl().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, StopOnceCertificateIsShown);
  Curl().easy_setopt(curl, CURLOPT_XFERINFODATA, curl);
  Curl().easy_perform(curl);
  curl_certinfo* info = nullptr;
  if (Curl().easy_getinfo(curl, CURLINFO_CERTINFO, &info) != CURLE_OK || !info ||
      info->num_of_certs < 1) {
    return std::nullopt;
  }
  constexpr std::string_view kCertField = "Cert:";
  for (curl_slist* field = info->certinfo[0]; field; field = field->next) {
    const std::string_view text = field->data;
    if (text.substr(0, kCertField.size()) == kCertField) return DerOfPem(text);
  }
  return std::nullopt;
}

Failure CurlHost::DescribeHostKey() {
  const std::string& key = host_key_fingerprint_;
  if (refused_host_key_ == CURLKHMATCH_MISMATCH) {
    return {HostError::Kind::kChangedHost,
            "the host key has CHANGED (" + key +
                "): another machine may stand in for the host; if the host was given a new key, "
                "replace its line in the known hosts file",
            key};
  }
  if (!login_.trust.pins.empty()) {
    // The user trusted another key for this host, and the known hosts name none.
    return {HostError::Kind::kChangedHost,
            "the host key has CHANGED (" + key +
                "): another machine may stand in for the host; if the host was given a new key, "
                "make sure of it with the host's provider and add it to the known hosts file "
                "(--known-hosts FILE)",
            key};
  }
  return {HostError::Kind::kUnknownHost,
          "unknown host key " + key +
              "; if it is the host's own, add it to the known hosts file (--known-hosts FILE)",
          key};
}

}  // namespace

std::unique_ptr<Host> ConnectToHost(const HostLogin& login) {
  InitCurlOnce();
  return std::make_unique<CurlHost>(login);
}

}  // namespace orvandex
