#include "cli/publish_command.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "catalog/yield.h"
#include "cli/exit_status.h"
#include "platform/codec.h"
#include "platform/credential_store.h"
#include "platform/environment.h"
#include "platform/interrupt.h"
#include "platform/password_prompt.h"
#include "platform/paths.h"
#include "platform/settings_folder.h"
#include "publish/host_address.h"
#include "publish/publish_report.h"
#include "publish/publish_run.h"
#include "publish/site_settings.h"

namespace orvandex {

namespace {

// The environment variable that gives scripts a way to hand over the password.
constexpr const char* kPasswordVariable = "ORVANDEX_PASSWORD";
// Where an SSH agent listens, when one runs for the user.
constexpr const char* kAgentVariable = "SSH_AUTH_SOCK";
constexpr size_t kMaxConnections = 4;
// The progress line is shown anew at most this often, and whenever a file is done.
constexpr std::chrono::milliseconds kProgressInterval{100};

// A --to that the command line must not carry (a password in it, an unknown scheme, plain FTP
// not asked for), which ends the command as a wrong command line.
class WrongCommandLine : public Error {
 public:
  using Error::Error;
};

// Where a publish goes and what it trusts there.
struct PublishTarget {
  HostAddress address;
  HostTrust trust;
};

// A file named on the command line, made absolute, so that remembered settings hold wherever
// the next publish starts; empty when none is named.
std::u16string OptionPath(const std::string& argument) {
  return argument.empty() ? std::u16string() : AbsolutePath(Utf16(argument));
}

// The trust options given on the command line replace those of `trust`.
void TakeGivenTrust(const PublishOptions& options, HostTrust& trust) {
  if (!options.ca_file.empty()) trust.ca_file = OptionPath(options.ca_file);
  if (!options.known_hosts.empty()) trust.known_hosts = OptionPath(options.known_hosts);
  if (!options.identity.empty()) trust.identity = OptionPath(options.identity);
}

// The target of --to with the options given beside it, or else the remembered one (with the
// trust options given now in place of the remembered ones).
PublishTarget TargetOf(const std::u16string& root_folder, const Env& env,
                       const PublishOptions& options) {
  PublishTarget target;
  const std::optional<PublishSettings> remembered =
      ReadPublishSettings(UserSettingsFolder(), root_folder, env.files);
  if (!options.to.empty()) {
    try {
      target.address = ParseHostAddress(options.to);
    } catch (const Error& e) {
      throw WrongCommandLine(e.what());
    }
    // The fingerprints trusted for the site's host stay trusted when --to names that host again
    // (the window's "Trust" keeps them there), and are remembered with it after the publish.
    if (remembered) {
      try {
        if (CredentialName(ParseHostAddress(remembered->url)) == CredentialName(target.address)) {
          target.trust.pins = remembered->pins;
        }
      } catch (const Error&) {
        // Remembered settings that no longer read as an address trust nothing.
      }
    }
  } else {
    if (!remembered) throw Error("no --to given and none remembered for " + Utf8(root_folder));
    target.address = ParseHostAddress(remembered->url);
    target.trust = HostTrust{remembered->ca_file, remembered->known_hosts, remembered->identity,
                             remembered->pins};
  }
  TakeGivenTrust(options, target.trust);
  return target;
}

// The password, from the environment, else the credential store, else the terminal. Empty where
// none is needed: SFTP with a key or an agent, FTP without a user (anonymous).
std::string PasswordFor(const PublishTarget& target) {
  const HostAddress& address = target.address;
  if (std::optional<std::string> given = EnvironmentVariable(kPasswordVariable)) return *given;
  if (address.user.empty()) {
    if (address.scheme != Scheme::kSftp) return {};
  } else if (std::optional<std::string> stored =
                 ReadStoredPassword(CredentialName(address), address.user)) {
    return *stored;
  }
  if (address.scheme == Scheme::kSftp &&
      (!target.trust.identity.empty() || EnvironmentVariable(kAgentVariable))) {
    return {};
  }
  const std::string who =
      address.user.empty() ? address.Name() : address.user + "@" + address.Name();
  const std::optional<std::string> typed = PromptForPassword("Password for " + who + ": ");
  // A request to stop while the prompt waited ends the run here, before any connection.
  if (InterruptStatus() != 0) throw RunCancelled();
  if (!typed) {
    throw Error(who + ": no password: set " + kPasswordVariable +
                ", keep one in the system's credential store, or run on a terminal to be asked");
  }
  return *typed;
}

// The run's progress line and its protocol trace, which come from several threads: one lock
// keeps their lines whole and the progress line in its place.
class PublishOutput {
 public:
  explicit PublishOutput(LinePrinter& printer) : printer_(printer) {}

  void Trace(const std::string& text) {
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    const std::lock_guard<std::mutex> lock(mutex_);
    printer_.PrintError(line + "\n");
  }

  // "Publishing: F/T files, X/Y MB, R MB/s" on a terminal while files are sent; elsewhere
  // nothing.
  void Progress(const PublishProgress& progress) {
    if (!printer_.shows_progress() || progress.files_total == 0) return;
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) {
      started_ = true;
      start_ = now;
    } else if (progress.files_done == files_shown_ && now - shown_at_ < kProgressInterval) {
      return;
    }
    files_shown_ = progress.files_done;
    shown_at_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(progress.bytes_done) / seconds : 0;
    printer_.ShowProgress("Publishing: " + std::to_string(progress.files_done) + "/" +
                          std::to_string(progress.files_total) + " files, " +
                          Megabytes(static_cast<double>(progress.bytes_done)) + "/" +
                          Megabytes(static_cast<double>(progress.bytes_total)) + " MB, " +
                          Megabytes(rate) + " MB/s");
  }

 private:
  LinePrinter& printer_;
  std::mutex mutex_;
  bool started_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point shown_at_;
  size_t files_shown_ = 0;
};

// After a publish with --to: its target and the trust options given with it become the ones
// remembered for the site.
void RememberTarget(const std::u16string& root_folder, const Env& env,
                    const PublishTarget& target) {
  const PublishSettings settings{target.address.Url(), target.trust.ca_file,
                                 target.trust.known_hosts, target.trust.identity,
                                 target.trust.pins};
  WritePublishSettings(UserSettingsFolder(), root_folder, settings, env.files);
}

// A count given on the command line: decimal digits only (CLI11 would take "-1" for the largest
// count there is).
CLI::Validator Count() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const bool digits =
            !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        return digits ? std::string() : "not a count of files: " + text;
      },
      "");
}

int PublishSite(LinePrinter& printer, const std::u16string& root_folder, const Env& env,
                const PublishOptions& options) {
  const PublishTarget target = TargetOf(root_folder, env, options);
  if (target.address.scheme == Scheme::kFtp) {
    if (!options.plain_ftp) {
      throw WrongCommandLine(
          "ftp:// sends the password in the clear: give --plain-ftp to publish so anyway, or use "
          "ftpes://, ftps:// or sftp://");
    }
    printer.PrintError("orvandex-cli: warning: ftp:// sends the password in the clear\n");
  }
  PublishOutput output(printer);
  PublishRequest request{
      root_folder,
      HostLogin{target.address, target.trust, PasswordFor(target), options.plain_ftp, nullptr},
      options.connections, options.max_deletes, options.dry_run};
  if (options.verbose) {
    request.login.trace = [&output](const std::string& line) { output.Trace(line); };
  }
  const PublishSummary summary =
      Publish(request, env, StopAtInterrupt(nullptr),
              [&output](const PublishProgress& progress) { output.Progress(progress); });
  printer.PrintOutput(FindingsLines(summary));
  const std::string url = target.address.Url();
  if (options.dry_run) {
    printer.PrintOutput(PlanLines(summary, url));
    return 0;
  }
  printer.PrintOutput(PublishedLine(summary, url, Utf8(root_folder)));
  if (!options.to.empty()) RememberTarget(root_folder, env, target);
  return 0;
}

}  // namespace

void AddPublishOptions(CLI::App& command, PublishOptions& options) {
  command
      .add_option("--to", options.to,
                  "the folder on the web host: ftpes://USER@HOST[:PORT]/FOLDER (FTP with TLS), "
                  "ftps://... (implicit TLS), sftp://..., or ftp://... with --plain-ftp "
                  "(default: where the site was last published)")
      ->type_name("URL");
  command.add_flag("--plain-ftp", options.plain_ftp,
                   "allow ftp://, which sends the password in the clear");
  command.add_flag("--dry-run", options.dry_run,
                   "print what would be sent and deleted, and change nothing on the host");
  command
      .add_option("--max-deletes", options.max_deletes,
                  "stop before any transfer when the publish would delete more than N files "
                  "(default 500)")
      ->type_name("N")
      ->check(Count());
  command
      .add_option("--ca-file", options.ca_file,
                  "FTPS: a certificate (PEM) to trust beside the system's, for a host with a "
                  "self-signed one")
      ->type_name("FILE");
  command
      .add_option("--known-hosts", options.known_hosts,
                  "SFTP: the known hosts file that holds the host's key (default "
                  "~/.ssh/known_hosts)")
      ->type_name("FILE");
  command
      .add_option("--identity", options.identity,
                  "SFTP: a private key file to log in with (the SSH agent is asked too)")
      ->type_name("FILE");
  command
      .add_option("--connections", options.connections,
                  "connections to the host in parallel, 1 to 4 (default 2)")
      ->type_name("N")
      ->check(CLI::Range(size_t{1}, kMaxConnections).description(""));
  command.add_flag("--verbose", options.verbose,
                   "trace the protocol on standard error, the password masked");
}

int RunPublish(LinePrinter& printer, const std::u16string& root_folder, const Env& env,
               const PublishOptions& options) {
  try {
    return PublishSite(printer, root_folder, env, options);
  } catch (const WrongCommandLine& e) {
    printer.PrintError(std::string("orvandex-cli: ") + e.what() + "\n");
    return kExitUsage;
  } catch (const RunCancelled&) {
    printer.PrintError(
        "orvandex-cli: publish stopped: the host keeps its old manifest, and each of its files "
        "holds its old bytes or its new ones; publish again to send what still differs\n");
    return InterruptStatus();
  }
}

}  // namespace orvandex
