// orvandex-cli: the command line front end. It drives the same core commands as the window, for
// scripts: "make-indexes" builds the site's navigation, "make-search-file" writes "search.txt",
// "check" reports what the navigation would leave out or show wrongly, and "publish" mirrors the
// site to its folder on the web host.
#include <CLI/CLI.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/root_folder.h"
#include "catalog/yield.h"
#include "check/site_check.h"
#include "cli/check_report.h"
#include "cli/exit_status.h"
#include "cli/line_printer.h"
#include "cli/publish_command.h"
#include "cli/run_progress.h"
#include "platform/codec.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/interrupt.h"
#include "platform/paths.h"
#include "platform/run_threads.h"
#include "search/make_search_file.h"
#include "site/make_indexes.h"

namespace {

using orvandex::LinePrinter;
using orvandex::YieldFn;

// What the words of the command line ask for.
struct CommandLine {
  enum class Command { kMakeIndexes, kMakeSearchFile, kCheck, kPublish };
  Command command = Command::kCheck;
  std::string root;  // empty: the current folder
  std::string format = "text";
  bool strict = false;
  bool full = false;  // make-indexes, make-search-file, check: the site's digest is ignored
  orvandex::PublishOptions publish;
};

orvandex::DigestUse DigestUseOf(const CommandLine& line) {
  return line.full ? orvandex::DigestUse::kIgnore : orvandex::DigestUse::kUse;
}

// The quotes of a pasted path go before the path is made absolute, which would take them for
// part of a relative name.
std::u16string RootFolderOf(const std::string& argument, const orvandex::Collator& collator) {
  const orvandex::PathForm form = orvandex::NativePathForm();
  return orvandex::NormalizeRootFolder(
      orvandex::AbsolutePath(orvandex::UnquotedRootFolder(orvandex::Utf16(argument), form)), form,
      collator);
}

// The tables of a run, never freed: the end of the process gives their memory back at once,
// while freeing the film table's strings one by one (most of them made on the reading threads)
// takes a fifth of an unchanged run.
orvandex::Catalog& RunCatalog() {
  static orvandex::Catalog& catalog = *new orvandex::Catalog;
  return catalog;
}

// The line that says a run finished the placing of an interrupted one before its own work.
void ReportFinishedPlacing(LinePrinter& printer, int pages) {
  if (pages == 0) return;
  std::ostringstream line;
  line << "Finished first the placing of an interrupted run: " << pages
       << (pages == 1 ? " page" : " pages") << " put in place.\n";
  printer.PrintOutput(line.str());
}

// The yield of a writing command: it stops at a request, shows the progress and notes what a
// stop line tells.
YieldFn WritingRunYield(LinePrinter& printer, const orvandex::Env& env,
                        orvandex::RunBeforeStop& before_stop) {
  return orvandex::NotingRunBeforeStop(
      before_stop, orvandex::StopAtInterrupt(orvandex::FilmPageProgress(printer, env.clock)));
}

int RunMakeIndexes(LinePrinter& printer, const std::u16string& root_folder,
                   const orvandex::Env& env, orvandex::RunBeforeStop& before_stop,
                   orvandex::DigestUse digest_use) {
  const orvandex::IndexSummary summary =
      orvandex::MakeIndexes(root_folder, RunCatalog(), env, orvandex::HomePageSettings(),
                            WritingRunYield(printer, env, before_stop), digest_use);
  ReportFinishedPlacing(printer, summary.finished_pages);
  std::ostringstream line;
  line << "Navigation of " << orvandex::Utf8(root_folder) << ": " << summary.page_count
       << " pages (" << summary.pages.new_files << " new, " << summary.pages.replaced
       << " replaced, " << summary.pages.unchanged << " already up to date); " << summary.film_count
       << " films, " << summary.director_count << " directors, " << summary.genre_count
       << " genres; " << summary.film_count << " film pages, " << summary.read_count << " read.\n";
  printer.PrintOutput(line.str());
  return orvandex::StatusAfterPlacing(printer);
}

int RunMakeSearchFile(LinePrinter& printer, const std::u16string& root_folder,
                      const orvandex::Env& env, orvandex::RunBeforeStop& before_stop,
                      orvandex::DigestUse digest_use) {
  const orvandex::SearchFileSummary summary = orvandex::MakeSearchFile(
      root_folder, RunCatalog(), env, WritingRunYield(printer, env, before_stop), digest_use);
  ReportFinishedPlacing(printer, summary.finished_pages);
  std::ostringstream line;
  line << (summary.up_to_date ? "Already up to date: " : "Wrote ") << orvandex::Utf8(summary.path)
       << ": " << summary.listed_count << " films listed of " << summary.film_count
       << " film pages, " << summary.read_count << " read.\n";
  printer.PrintOutput(line.str());
  return orvandex::StatusAfterPlacing(printer);
}

// The report of a check, never freed either: the process ends once it is printed, and freeing
// its findings one by one would only hold up that end.
orvandex::CheckReport& RunReport() {
  static orvandex::CheckReport& report = *new orvandex::CheckReport;
  return report;
}

int RunCheck(LinePrinter& printer, const std::u16string& root_folder, const orvandex::Env& env,
             const CommandLine& line) {
  // One pool for the check and for writing its report.
  const orvandex::RunThreads threads;
  orvandex::CheckReport& report = RunReport();
  // The progress only: a check writes nothing of its own, and an interrupt ends it at once.
  report = orvandex::CheckSite(root_folder, RunCatalog().films, env, DigestUseOf(line),
                               orvandex::FilmPageProgress(printer, env.clock));
  printer.PrintOutput(line.format == "json" ? orvandex::JsonReport(report)
                                            : orvandex::TextReport(report));
  return line.strict && !report.findings.empty() ? orvandex::kExitFindings : 0;
}

// The commands and options of the program, which parsing puts into `line`.
void DefineCommandLine(CLI::App& app, CommandLine& line) {
  using Command = CommandLine::Command;
  app.set_version_flag("--version", std::string("orvandex-cli ") + ORVANDEX_VERSION);
  app.footer(
      "Exit status:\n"
      "  0    the command did its work (check: with findings or not)\n"
      "  1    an error, named on standard error: a missing folder, a page that cannot be read\n"
      "       or written, a site in use by another run (the site is left as it was, or, when\n"
      "       its pages were being put in place, the message says that the next run completes\n"
      "       the placing); publish: a host that cannot be reached, refuses the login or a\n"
      "       file, or is not trusted (the host keeps its old manifest, and each of its files\n"
      "       holds its old bytes or its new ones); or a standard output that cannot be\n"
      "       written (a full disk), after the command did its work\n"
      "  2    a wrong command line (publish: also ftp:// without --plain-ftp)\n"
      "  3    check --strict found something\n"
      "  130  make-indexes or make-search-file stopped by Ctrl-C (143 by SIGTERM, 129 by\n"
      "       SIGHUP): before the placing nothing is kept; during it, it is finished first;\n"
      "       publish stopped so: the host keeps its old manifest, as after an error");
  app.require_subcommand(1);
  const char* const root_help = "the site's root folder (default: the current folder)";

  auto* indexes = app.add_subcommand(
      "make-indexes",
      "Writes the director, genre, sought, untranslated and letter pages into ROOT/indexes and "
      "the home page ROOT/index.html.");
  indexes->add_option("ROOT", line.root, root_help);
  const char* const full_help =
      "ignore the site's digest (ROOT/.orvandex.state) and read every film page; a new digest "
      "is written after";
  indexes->add_flag("--full", line.full, full_help);
  indexes->callback([&line] { line.command = Command::kMakeIndexes; });

  auto* search = app.add_subcommand(
      "make-search-file",
      "Writes ROOT/search.txt: the titles of every sought and every untranslated film.");
  search->add_option("ROOT", line.root, root_help);
  search->add_flag("--full", line.full, full_help);
  search->callback([&line] { line.command = Command::kMakeSearchFile; });

  auto* check = app.add_subcommand(
      "check",
      "Reads every film page of ROOT/files with the rules of both commands and reports, one "
      "finding a line, what the navigation would leave out or show wrongly. Writes no page; "
      "the site's digest only when no run holds the site. Exit status: 0 when the check ran "
      "(with findings or not), 1 on an error (a missing files folder, an unreadable page), 2 on a "
      "wrong command line, 3 with --strict when there are findings.");
  check->add_option("ROOT", line.root, root_help);
  check->add_option("--format", line.format, "text (one finding a line) or json")
      ->check(CLI::IsMember({"text", "json"}));
  check->add_flag("--strict", line.strict, "exit with status 3 when there are findings");
  check->add_flag("--full", line.full, full_help);
  check->callback([&line] { line.command = Command::kCheck; });

  auto* publish = app.add_subcommand(
      "publish",
      "Mirrors ROOT to its folder on the web host over FTP with TLS or SFTP: sends the files "
      "whose bytes differ from the host's manifest (.orvandex-published), each under a "
      "temporary name and then renamed over its target, film pages and other files first, "
      "then indexes/, then index.html and search.txt; deletes the files gone from ROOT last, "
      "and writes the new manifest at the end. The password comes from ORVANDEX_PASSWORD, "
      "else the system's credential store, else a prompt on the terminal. After a publish "
      "with --to, the target and its trust options are remembered for ROOT.");
  publish->add_option("ROOT", line.root, root_help);
  orvandex::AddPublishOptions(*publish, line.publish);
  publish->callback([&line] { line.command = Command::kPublish; });
}

// Parses the words of the command line into `app`. Returns the exit status when the program
// ends here (--help, --version, a wrong command line), after printing what CLI11 says.
std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv, LinePrinter& printer) {
  // The words as the system holds them: on Windows in UTF-16, so that a Cyrillic path comes
  // through whatever the console's code page.
  std::vector<std::string> words = orvandex::CommandLineWords(argc, argv);
  std::vector<char*> word_pointers;
  for (std::string& word : words) word_pointers.push_back(word.data());
  try {
    app.parse(static_cast<int>(word_pointers.size()), word_pointers.data());
    return std::nullopt;
  } catch (const CLI::ParseError& e) {  // --help and --version come this way too, as successes
    std::ostringstream out;
    std::ostringstream err;
    const int status = app.exit(e, out, err) == 0 ? 0 : orvandex::kExitUsage;
    return orvandex::ExitStatusOf(printer, [&] {
      printer.PrintOutput(out.str());
      if (!err.str().empty()) printer.PrintError(err.str());
      return status;
    });
  }
}

// Runs the command that `line` names and returns the program's exit status.
int RunCommand(const CommandLine& line, LinePrinter& printer) {
  using Command = CommandLine::Command;
  const orvandex::Env env = orvandex::Env::Default();
  // The writing commands stop where they can keep nothing, or finish their placing first; a
  // check writes nothing and ends at once.
  if (line.command != Command::kCheck) orvandex::CatchInterrupts();
  orvandex::RunBeforeStop before_stop;
  const int status = orvandex::ExitStatusOf(
      printer,
      [&] {
        // A word of the command line is taken byte for byte (bytes that are not UTF-8
        // included).
        const std::u16string root_folder = RootFolderOf(line.root, env.collator);
        switch (line.command) {
          case Command::kMakeIndexes:
            return RunMakeIndexes(printer, root_folder, env, before_stop, DigestUseOf(line));
          case Command::kMakeSearchFile:
            return RunMakeSearchFile(printer, root_folder, env, before_stop, DigestUseOf(line));
          case Command::kPublish:
            return orvandex::RunPublish(printer, root_folder, env, line.publish);
          case Command::kCheck: break;
        }
        return RunCheck(printer, root_folder, env, line);
      },
      before_stop);
  printer.EndProgress();
  orvandex::InterruptHandled();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  LinePrinter printer;
  CommandLine line;
  CLI::App app{
      "Builds the navigation and the search file of a film-catalogue site from its film "
      "pages, and publishes the site to its web host.",
      "orvandex-cli"};
  DefineCommandLine(app, line);
  if (const std::optional<int> status = ParseCommandLine(app, argc, argv, printer)) {
    return *status;
  }
  return RunCommand(line, printer);
}
