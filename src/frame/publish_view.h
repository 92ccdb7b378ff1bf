// PublishView: what the Publish dialog's frame asks of the dialog. Each window toolkit implements
// it over its own native dialog; the frame's tests implement it with a scripted fake. Every call
// comes on the window thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "publish/publish_run.h"

namespace orvandex {

// The dialog's fields, in the order they stand in it.
enum class PublishField { kAddress, kUser, kPassword, kCaFile, kKnownHosts, kIdentity };

struct PublishFields {
  std::u16string address;  // the command line's --to URL, without the user
  std::u16string user;
  std::u16string password;  // shown masked
  bool remember_password = false;
  std::u16string ca_file;      // FTPS: a certificate to trust beside the system's
  std::u16string known_hosts;  // SFTP: the known hosts file
  std::u16string identity;     // SFTP: a private key file
  friend bool operator==(const PublishFields&, const PublishFields&) = default;
};

// The questions the dialog asks with a message box of two answers.
enum class PublishQuestion {
  kTrustHost,     // "Trust" or "Cancel": a host met for the first time
  kCancelPublish  // "Yes" (stop it) or "No" (let it go on): the dialog or the window is closed
};

class PublishView {
 public:
  virtual ~PublishView() = default;

  virtual PublishFields Fields() const = 0;
  virtual void SetFields(const PublishFields& fields) = 0;
  // Puts the keyboard focus into `field`, its text selected.
  virtual void FocusField(PublishField field) = 0;

  // While a run goes, the fields and the "Show plan" and "Publish" buttons take no input and
  // "Cancel" stops the run; after it, all take input again.
  virtual void ShowRunning(bool running) = 0;
  // The progress bar at `progress` and its line ("3 of 12 files, 0.4 of 1.9 MB"); on Windows
  // the taskbar button of the window shows the progress too, until ShowRunning(false).
  virtual void ShowProgress(const PublishProgress& progress, std::u16string_view line) = 0;
  // The dialog's status line under the progress bar ("Publishing to host…", why a run stopped).
  virtual void ShowStatusLine(std::u16string_view text) = 0;
  // The plan of "Show plan" in the dialog's list: one line per file to send or delete, then the
  // counts.
  virtual void ShowPlan(std::u16string_view text) = 0;

  // A message box over the dialog; each returns when the user has closed it.
  virtual bool Ask(PublishQuestion question, std::u16string_view text) = 0;
  virtual void ShowMessage(std::u16string_view text) = 0;  // a publish's summary
  virtual void ShowError(std::u16string_view text) = 0;    // one line: why the run failed
  // The file chooser of a trust field's Browse button, opening in `start` (empty: a folder of
  // the chooser's own choice); the chosen file, or nothing when the user cancelled.
  virtual std::optional<std::u16string> ChooseFile(PublishField field,
                                                   const std::u16string& start) = 0;
};

}  // namespace orvandex
