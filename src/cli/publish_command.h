// The command line's "publish": mirrors a site folder to its folder on the web host, with the
// target given by --to or remembered from the site's last publish, the password from the
// environment, the system's credential store or a prompt, and the run's progress and summary.
#pragma once

#include <cstddef>
#include <string>

#include "cli/line_printer.h"
#include "platform/env.h"
#include "publish/publish_plan.h"

namespace CLI {
class App;
}

namespace orvandex {

// What the words of a publish command line ask for.
struct PublishOptions {
  std::string to;  // the --to URL; empty: the remembered one
  bool plain_ftp = false;
  bool dry_run = false;
  size_t max_deletes = kDefaultMaxDeletes;
  std::string ca_file;
  std::string known_hosts;
  std::string identity;
  size_t connections = 2;
  bool verbose = false;
};

// Adds the options of the publish command to `command`, which parsing puts into `options`.
void AddPublishOptions(CLI::App& command, PublishOptions& options);

// Runs a publish of the site at `root_folder` (a path ending in a separator) and returns its
// exit status. Throws Error or HostError for a failure, which the caller reports; a stop at a
// request to stop is reported here.
int RunPublish(LinePrinter& printer, const std::u16string& root_folder, const Env& env,
               const PublishOptions& options);

}  // namespace orvandex
