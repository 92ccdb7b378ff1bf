// PublishFrame: what the Publish dialog does when its controls are used, without any toolkit. It
// fills the fields from the site's remembered settings and the credential store, runs a publish
// (or its plan) on a worker thread of its own while the window thread goes on handling the
// events of both windows, shows its progress, asks whether to trust a host met for the first
// time, asks again for a wrong password, and remembers what succeeded. It lives as long as the
// dialog.
#pragma once

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frame/publish_view.h"
#include "publish/publish_run.h"

namespace orvandex {

class CommandFrame;

// The texts of the dialog, named once for both toolkits.
inline constexpr std::u16string_view kPublishDialogCaption = u"Publish";
inline constexpr std::u16string_view kAddressLabel = u"&Address:";
inline constexpr std::u16string_view kUserLabel = u"&User:";
inline constexpr std::u16string_view kPasswordLabel = u"Pass&word:";
inline constexpr std::u16string_view kRememberPasswordCaption = u"&Remember the password";
inline constexpr std::u16string_view kCaFileLabel = u"&Certificate (FTPS):";
inline constexpr std::u16string_view kKnownHostsLabel = u"&Known hosts (SFTP):";
inline constexpr std::u16string_view kIdentityLabel = u"K&ey (SFTP):";
inline constexpr std::u16string_view kBrowseCaption = u"Browse\u2026";
inline constexpr std::u16string_view kShowPlanCaption = u"Show p&lan";
inline constexpr std::u16string_view kPublishCaption = u"&Publish";
inline constexpr std::u16string_view kCancelCaption = u"Cancel";
inline constexpr std::u16string_view kCloseCaption = u"Close";
inline constexpr std::u16string_view kTrustCaption = u"&Trust";

class PublishFrame {
 public:
  // The dialog opens for the site at `root_folder` (normalised, with its final separator): the
  // fields come filled from the site's remembered settings, and the password from the
  // credential store ("Remember the password" then checked). `form` is the window's command
  // frame: while a run goes, the window shows "Wait..." and ignores its buttons. `view` and
  // `form` must outlive the frame.
  PublishFrame(PublishView& view, CommandFrame& form, std::u16string root_folder);
  // A run that still goes is stopped as by Cancel and waited for.
  ~PublishFrame();
  PublishFrame(const PublishFrame&) = delete;
  PublishFrame& operator=(const PublishFrame&) = delete;

  // "Show plan": a dry run, whose plan the dialog lists; "Publish": the publish. A click while a
  // run goes, or while the window runs a command, does nothing. The call returns when the run
  // has ended and its message has been closed, the windows handling their events meanwhile.
  void ShowPlanClicked();
  void PublishClicked();
  // During a run: stops it at its next yield, as Ctrl-C stops the command line's; the host
  // keeps its old manifest. Otherwise nothing (the dialog closes).
  void CancelClicked();
  // The dialog (or the window) is being closed. During a run the user is asked whether to stop
  // it: "No" keeps the run and the dialog (false); "Yes" stops it as Cancel does, and the dialog
  // goes once running() is false (true). Without a run: true.
  bool CloseRequested();
  // The session ends: a run stops as at Cancel, without a question, and the call returns when
  // it has ended.
  void SessionEnd();
  // A Browse button: the chooser opens at the field's file, and the chosen one replaces it.
  void BrowseClicked(PublishField field);

  bool running() const { return running_; }
  const std::u16string& root_folder() const { return root_folder_; }

 private:
  struct Outcome;  // how a run ended

  void Run(bool dry_run);
  // Runs until the run ends other than at a host met for the first time: such a host is trusted
  // or not as the user answers, and a trusted one is tried again.
  Outcome RunTrusting(HostLogin& login, bool dry_run);
  // Asks whether to trust the host of `login` with `fingerprint`; "Trust" adds the pin and
  // writes the site's settings at once. Throws Error when they cannot be written.
  bool TrustHost(HostLogin& login, const std::string& fingerprint);
  // One attempt of the run on the worker; what it threw is rethrown here.
  PublishSummary RunOnce(const PublishRequest& request);
  // Shows the newest progress when it changed since it was shown.
  void ShowNewProgress();
  // Shows how the run ended and, after a publish, remembers what succeeded.
  void Report(const Outcome& outcome, const HostLogin& login, const PublishFields& fields,
              bool dry_run);
  void RememberPublish(const PublishSummary& summary, const HostLogin& login,
                       const PublishFields& fields);
  void WriteSettings(const HostLogin& login);

  PublishView& view_;
  CommandFrame& form_;
  const std::u16string root_folder_;
  std::vector<std::string> pins_;  // the site's trusted fingerprints, for the remembered host
  std::string pinned_host_;        // CredentialName() of the host the pins belong to
  bool running_ = false;
  std::atomic<bool> cancel_{false};
  std::mutex progress_mutex_;
  PublishProgress progress_;  // the newest, for the window thread to show
  bool progress_changed_ = false;
  std::thread worker_;
  std::future<PublishSummary> ended_;  // the end of the attempt that runs, until it is taken
};

}  // namespace orvandex
