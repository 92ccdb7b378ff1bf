/*
 * Turns the dialog's fields into a login, runs a publish or its plan on a worker and reports the
 * outcome. A click goes through Run to RunTrusting, which calls RunOnce for an attempt and repeats
 * it after the user has trusted an unknown host; Report then shows the end. The window thread does
 * not block during an attempt: RunOnce pumps events, so Cancel, close and session-end handlers run
 * nested inside it. The two threads share cancel_, an atomic, the progress pair under
 * progress_mutex_, and the promise behind ended_. The view, running_ and the pins belong to the
 * window thread alone.
 */
#include "frame/publish_frame.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <utility>

#include "frame/command_frame.h"
#include "platform/codec.h"
#include "platform/credential_store.h"
#include "platform/error.h"
#include "platform/settings_folder.h"
#include "publish/host_address.h"
#include "publish/publish_report.h"
#include "publish/site_settings.h"

namespace orvandex {

namespace {

// How long the window thread waits for an event at most before it looks again whether the run
// has ended and shows its progress.
constexpr std::chrono::milliseconds kEventWait{10};
// The lines of each list of findings that a publish's summary shows at most.
constexpr size_t kMostFindingsShown = 20;

constexpr std::u16string_view kPlainFtpRefused =
    u"ftp:// sends the password in the clear: use ftpes://, ftps:// or sftp://";
constexpr std::u16string_view kStoppedLine =
    u"Stopped: the host keeps its old site; publish again to complete it.";
constexpr std::u16string_view kCancelQuestion =
    u"A publish is running. Stop it? The host keeps its old site until a publish completes.";
constexpr std::u16string_view kPublishingLine = u"Publishing to ";
constexpr std::u16string_view kEllipsis = u"\u2026";
constexpr std::string_view kPasswordNotKept = "the password could not be kept: ";

// The text without the blanks around it, which a paste brings along.
std::u16string Trimmed(std::u16string_view text) {
  // Only these four characters count as blanks. Both loops test for empty first, because front()
  // and back() of an empty view are undefined; a text of blanks alone becomes empty.
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::u16string(text);
}

// The address that the fields name, with the user of the user field (the URL's where that is
// empty). Throws Error as ParseHostAddress does.
HostAddress AddressOf(const PublishFields& fields) {
  HostAddress address = ParseHostAddress(Utf8(Trimmed(fields.address)));
  const std::u16string user = Trimmed(fields.user);
  if (!user.empty()) address.user = Utf8(user);
  return address;
}

// "3 of 12 files, 0.4 of 1.9 MB".
std::u16string ProgressLine(const PublishProgress& progress) {
  return Utf16(std::to_string(progress.files_done) + " of " + std::to_string(progress.files_total) +
               " files, " + Megabytes(static_cast<double>(progress.bytes_done)) + " of " +
               Megabytes(static_cast<double>(progress.bytes_total)) + " MB");
}

std::u16string TrustQuestion(const HostAddress& address, const std::string& fingerprint) {
  const std::string what = address.scheme == Scheme::kSftp
                               ? "Its host key's fingerprint is"
                               : "Its certificate's SHA-256 fingerprint is";
  return Utf16("The host " + address.Name() + " is not known yet. " + what + "\n" + fingerprint +
               "\n\nTrust this host and publish?");
}

// Lines ending in "\n" as the text of a message box: without the last line's end.
std::u16string MessageText(std::string lines) {
  // Just one line end is removed, so "a\nb\n" becomes "a\nb" and the inner line ends stay.
  if (!lines.empty() && lines.back() == '\n') lines.pop_back();
  return Utf16(lines);
}

// What the dialog opens with: the site's remembered settings, and the password kept for their
// host and user.
struct Remembered {
  PublishFields fields;
  std::vector<std::string> pins;
  std::string pinned_host;
};

// Each thing that cannot be read leaves its fields at their defaults, so the dialog still opens.
// The password is looked up only when the remembered URL parses and names a user.
Remembered ReadRemembered(const std::u16string& root_folder, FileSystem& files) {
  Remembered remembered;
  std::optional<PublishSettings> settings;
  try {
    settings = ReadPublishSettings(UserSettingsFolder(), root_folder, files);
  } catch (const Error&) {
    // No settings folder: the fields start empty, and a publish says why it cannot remember.
  }
  if (!settings) return remembered;
  PublishFields& fields = remembered.fields;
  fields.ca_file = settings->ca_file;
  fields.known_hosts = settings->known_hosts;
  fields.identity = settings->identity;
  HostAddress address;
  try {
    address = ParseHostAddress(settings->url);
  } catch (const Error&) {
    // A remembered URL that no longer parses is shown as it stands for the user to correct. The
    // pins are left out, since no host can be named that they would belong to.
    fields.address = Utf16(settings->url);
    return remembered;
  }
  const std::string user = std::exchange(address.user, {});
  fields.address = Utf16(address.Url());
  fields.user = Utf16(user);
  address.user = user;
  remembered.pins = settings->pins;
  remembered.pinned_host = CredentialName(address);
  if (!user.empty()) {
    if (std::optional<std::string> stored = ReadStoredPassword(CredentialName(address), user)) {
      fields.password = Utf16(*stored);
      fields.remember_password = true;
    }
  }
  return remembered;
}

}  // namespace

struct PublishFrame::Outcome {
  enum class Kind { kDone, kFailed, kLoginDenied, kCancelled, kNotTrusted };
  Kind kind = Kind::kDone;
  // Set for kDone alone; Report dereferences it only after the other kinds have returned.
  std::optional<PublishSummary> summary;
  std::string error;  // kFailed, kLoginDenied: the one-line message
};

PublishFrame::PublishFrame(PublishView& view, CommandFrame& form, std::u16string root_folder)
    : view_(view), form_(form), root_folder_(std::move(root_folder)) {
  // Reads root_folder_, not the parameter, which the initialiser list has already moved from.
  Remembered remembered = ReadRemembered(root_folder_, form_.env().files);
  pins_ = std::move(remembered.pins);
  pinned_host_ = std::move(remembered.pinned_host);
  view_.SetFields(remembered.fields);
}

PublishFrame::~PublishFrame() {
  cancel_ = true;
  // The worker's lambda uses this object's members, so it has to end before they go; destroying a
  // std::thread that is still joinable would also terminate the program.
  if (worker_.joinable()) worker_.join();
}

void PublishFrame::ShowPlanClicked() { Run(true); }

void PublishFrame::PublishClicked() { Run(false); }

void PublishFrame::CancelClicked() {
  if (running_) cancel_ = true;
}

bool PublishFrame::CloseRequested() {
  if (!running_) return true;
  if (!view_.Ask(PublishQuestion::kCancelPublish, kCancelQuestion)) return false;
  // The worker goes on while the question is open. If it completes the publish before "Yes" is
  // given, the flag comes too late and the run is reported as done.
  cancel_ = true;
  return true;
}

void PublishFrame::SessionEnd() {
  if (!running_) return;
  cancel_ = true;
  // Between two attempts, for instance while the trust question is open, ended_ holds no future,
  // and waiting on it would be undefined; the call then returns with cancel_ set, and RunTrusting
  // starts no further attempt. The result is only polled here, never taken: RunOnce, further up
  // the stack, still has to get it.
  while (ended_.valid() &&
         ended_.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    form_.view().WaitForEvents(kEventWait);
  }
}

void PublishFrame::BrowseClicked(PublishField field) {
  if (running_) return;
  PublishFields fields = view_.Fields();
  // Points into the local copy of the fields, so that the chosen path changes one of them and
  // SetFields writes the rest back as they were. Fields that name no file give null and open no
  // chooser.
  std::u16string* file = field == PublishField::kCaFile       ? &fields.ca_file
                         : field == PublishField::kKnownHosts ? &fields.known_hosts
                         : field == PublishField::kIdentity   ? &fields.identity
                                                              : nullptr;
  if (file == nullptr) return;
  if (std::optional<std::u16string> chosen = view_.ChooseFile(field, *file)) {
    *file = std::move(*chosen);
    view_.SetFields(fields);
  }
}

void PublishFrame::Run(bool dry_run) {
  // Events are handled during a run, so a second click can arrive here while the first call is
  // still on the stack.
  if (running_ || form_.busy()) return;
  const PublishFields fields = view_.Fields();
  HostLogin login;
  try {
    login.address = AddressOf(fields);
  } catch (const Error& error) {
    view_.ShowError(Utf16(error.what()));
    return;
  }
  // The window has no way to allow plain FTP: the password would cross the net readable.
  if (login.address.scheme == Scheme::kFtp) {
    view_.ShowError(kPlainFtpRefused);
    return;
  }
  // Pins vouch for one host only. If they were kept for host A and the address now names host B, B
  // starts with no pins and counts on the CA or known hosts file, or on the user's answer.
  const bool pinned_here = CredentialName(login.address) == pinned_host_;
  login.trust =
      HostTrust{Trimmed(fields.ca_file), Trimmed(fields.known_hosts), Trimmed(fields.identity),
                pinned_here ? pins_ : std::vector<std::string>()};
  // Unlike the other texts the password is not trimmed, since blanks may be part of it.
  login.password = Utf8(fields.password);
  if (!form_.BeginPublish(*this)) return;
  running_ = true;
  // Cleared once per run and not per attempt, so a Cancel given between two attempts still holds.
  cancel_ = false;
  view_.ShowRunning(true);
  view_.ShowStatusLine(std::u16string(kPublishingLine) + Utf16(login.address.Name()) +
                       std::u16string(kEllipsis));
  Outcome outcome = RunTrusting(login, dry_run);
  view_.ShowRunning(false);
  form_.EndPublish();
  // Dropped before Report, whose messages wait for the user: a close during them then needs no
  // question about stopping a run.
  running_ = false;
  Report(outcome, login, fields, dry_run);
}

PublishFrame::Outcome PublishFrame::RunTrusting(HostLogin& login, bool dry_run) {
  using Kind = Outcome::Kind;
  PublishRequest request;
  request.root_folder = root_folder_;
  request.dry_run = dry_run;
  while (true) {
    std::string fingerprint;
    try {
      request.login = login;
      return Outcome{Kind::kDone, RunOnce(request), {}};
    } catch (const RunCancelled&) {
      return Outcome{Kind::kCancelled, std::nullopt, {}};
    } catch (const HostError& error) {
      const bool pinned = std::find(login.trust.pins.begin(), login.trust.pins.end(),
                                    error.fingerprint()) != login.trust.pins.end();
      // Only an unknown host with a fingerprint to show is put to the user. One that is refused
      // although its fingerprint is already among the pins ends the run as failed; asking again
      // would add the same pin and could loop without end.
      if (error.kind() != HostError::Kind::kUnknownHost || error.fingerprint().empty() || pinned) {
        const bool denied = error.kind() == HostError::Kind::kLoginDenied;
        return Outcome{denied ? Kind::kLoginDenied : Kind::kFailed, std::nullopt, error.what()};
      }
      fingerprint = error.fingerprint();
    } catch (const std::exception& error) {
      return Outcome{Kind::kFailed, std::nullopt, error.what()};
    }
    if (cancel_) return Outcome{Kind::kCancelled, std::nullopt, {}};
    try {
      if (!TrustHost(login, fingerprint)) return Outcome{Kind::kNotTrusted, std::nullopt, {}};
    } catch (const Error& error) {
      return Outcome{Kind::kFailed, std::nullopt, error.what()};
    }
    // A stop may have come while the question was open. The host stays trusted, as its pin is
    // already written, but no new attempt starts.
    if (cancel_) return Outcome{Kind::kCancelled, std::nullopt, {}};
  }
}

bool PublishFrame::TrustHost(HostLogin& login, const std::string& fingerprint) {
  if (!view_.Ask(PublishQuestion::kTrustHost, TrustQuestion(login.address, fingerprint))) {
    return false;
  }
  // The pin goes into login for the next attempt, and login's list then replaces pins_. If the
  // pins were for another host, Run passed none on, so the old ones are dropped here and in the
  // settings. This happens for a plan as well as for a publish.
  login.trust.pins.push_back(fingerprint);
  pins_ = login.trust.pins;
  pinned_host_ = CredentialName(login.address);
  WriteSettings(login);
  return true;
}

PublishSummary PublishFrame::RunOnce(const PublishRequest& request) {
  const Env env = form_.env();
  FormView& window = form_.view();
  {
    const std::lock_guard<std::mutex> lock(progress_mutex_);
    // Keeps the last progress of an earlier attempt from being shown as this one's.
    progress_changed_ = false;
  }
  std::promise<PublishSummary> end;
  ended_ = end.get_future();
  // The request and the environment are captured by copy and the promise is moved in; the lambda
  // is mutable because setting the promise changes it.
  worker_ = std::thread([this, request, env, &window, end = std::move(end)]() mutable {
    // The run's yields only look whether the user asked it to stop; its progress is kept for
    // the window thread to show.
    const YieldFn yield = [this](const YieldPoint&) { return !cancel_; };
    const auto progress = [this](const PublishProgress& now) {
      const std::lock_guard<std::mutex> lock(progress_mutex_);
      progress_ = now;
      progress_changed_ = true;
    };
    try {
      end.set_value(Publish(request, env, yield, progress));
    } catch (...) {
      // An exception that left the thread's function would terminate the program, so it travels
      // through the promise to get() on the window thread.
      end.set_exception(std::current_exception());
    }
    // Comes after the promise is set, so that the woken loop finds the future ready instead of
    // waiting once more.
    window.WakeUp();
  });
  while (ended_.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    window.WaitForEvents(kEventWait);
    ShowNewProgress();
  }
  worker_.join();
  // After the join no more progress can come, so this shows the final state, which the loop may
  // have missed.
  ShowNewProgress();
  // Moving the future out leaves ended_ invalid, which tells SessionEnd that no attempt is
  // running.
  std::future<PublishSummary> ended = std::move(ended_);
  return ended.get();  // hands on what the run threw
}

void PublishFrame::ShowNewProgress() {
  PublishProgress progress;
  {
    const std::lock_guard<std::mutex> lock(progress_mutex_);
    if (!progress_changed_) return;
    progress_changed_ = false;
    progress = progress_;
  }
  // Called with the mutex released, so a slow view, or one that handles events here, does not hold
  // up the worker's next progress report.
  view_.ShowProgress(progress, ProgressLine(progress));
}

void PublishFrame::Report(const Outcome& outcome, const HostLogin& login,
                          const PublishFields& fields, bool dry_run) {
  using Kind = Outcome::Kind;
  switch (outcome.kind) {
    case Kind::kDone: break;
    case Kind::kCancelled: view_.ShowStatusLine(kStoppedLine); return;
    case Kind::kNotTrusted: view_.ShowStatusLine(u""); return;
    case Kind::kFailed:
      view_.ShowStatusLine(u"");
      view_.ShowError(Utf16(outcome.error));
      return;
    case Kind::kLoginDenied: {
      // The user types the password again; the wrong one is never kept.
      view_.ShowStatusLine(u"");
      view_.ShowError(Utf16(outcome.error));
      // Read afresh from the view, not from the fields the run began with, so that only the
      // password is cleared.
      PublishFields typed = view_.Fields();
      typed.password.clear();
      view_.SetFields(typed);
      view_.FocusField(PublishField::kPassword);
      return;
    }
  }
  const PublishSummary& summary = *outcome.summary;
  const std::string url = login.address.Url();
  if (dry_run) {
    view_.ShowStatusLine(u"");
    view_.ShowPlan(Utf16(FindingsLines(summary) + PlanLines(summary, url)));
    return;
  }
  RememberPublish(summary, login, fields);
}

void PublishFrame::RememberPublish(const PublishSummary& summary, const HostLogin& login,
                                   const PublishFields& fields) {
  const std::string published = PublishedLine(summary, login.address.Url());
  // The publish is already done when something cannot be remembered, so errors are collected and
  // shown after the success message. A failure to write the settings does not keep the password
  // from being stored.
  std::vector<std::string> errors;
  try {
    WriteSettings(login);
  } catch (const Error& error) {
    errors.emplace_back(error.what());
  }
  const std::string& user = login.address.user;
  if (!user.empty()) {
    const std::string host = CredentialName(login.address);
    if (fields.remember_password && !login.password.empty()) {
      try {
        StorePassword(host, user, login.password);
      } catch (const Error& error) {
        errors.push_back(std::string(kPasswordNotKept) + error.what());
      }
    } else {
      // Also reached with the box ticked but the password empty: an empty password is not stored,
      // and one kept earlier for this host and user is forgotten.
      ForgetPassword(host, user);
    }
  }
  view_.ShowStatusLine(MessageText(published));
  view_.ShowMessage(MessageText(published + FindingsLines(summary, kMostFindingsShown)));
  for (const std::string& error : errors) view_.ShowError(Utf16(error));
}

void PublishFrame::WriteSettings(const HostLogin& login) {
  const HostTrust& trust = login.trust;
  // The URL carries the user, which ReadRemembered splits off again; the password is not among the
  // settings.
  const PublishSettings settings{login.address.Url(), trust.ca_file, trust.known_hosts,
                                 trust.identity, trust.pins};
  WritePublishSettings(UserSettingsFolder(), root_folder_, settings, form_.env().files);
}

}  // namespace orvandex
