// orvandex-cli: the command line front end. It drives the same core commands as the window, for
// scripts: "make-indexes" builds the site's navigation, "make-search-file" writes "search.txt",
// and "check" reports what the navigation would leave out or show wrongly.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/root_folder.h"
#include "catalog/yield.h"
#include "check/site_check.h"
#include "cli/check_report.h"
#include "platform/codec.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/error.h"
#include "platform/interrupt.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "search/make_search_file.h"
#include "site/make_indexes.h"

namespace {

using orvandex::YieldFn;
using orvandex::YieldPoint;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFindings = 3;  // check --strict

// Shows how many film pages have been read, on one terminal line that rewrites itself.
YieldFn ProgressOnTerminal() {
  if (!orvandex::StandardErrorIsTerminal()) return nullptr;
  return [](const YieldPoint& point) {
    if (point.stage != YieldPoint::Stage::kFilmPage) return true;
    if (point.done % 256 == 0 || point.done == point.total) {
      std::fprintf(stderr, "\rReading film pages: %d/%d", point.done, point.total);
      if (point.done == point.total) std::fputc('\n', stderr);
    }
    return true;
  };
}

std::u16string RootFolderOf(const std::string& argument, const orvandex::Collator& collator) {
  return orvandex::NormalizeRootFolder(orvandex::AbsolutePath(orvandex::Utf16(argument)),
                                       orvandex::NativePathForm(), collator);
}

// The tables of a run, never freed: the end of the process gives their memory back at once,
// while freeing the film table's strings one by one (most of them made on the reading threads)
// takes a fifth of an unchanged run.
orvandex::Catalog& RunCatalog() {
  static orvandex::Catalog& catalog = *new orvandex::Catalog;
  return catalog;
}

// The line that says a run finished the placing of an interrupted one before its own work.
void ReportFinishedPlacing(int pages) {
  if (pages == 0) return;
  std::ostringstream line;
  line << "Finished first the placing of an interrupted run: " << pages
       << (pages == 1 ? " page" : " pages") << " put in place.\n";
  orvandex::WriteStandardOutput(line.str());
}

// The exit status of a writing command that has run to its end, after a request to stop that
// came while its pages were being put in place (the placing was finished first).
int StatusAfterPlacing() {
  const int status = orvandex::InterruptStatus();
  if (status != 0) {
    orvandex::WriteStandardError(
        "orvandex-cli: stopped after the placing, which had begun: the site holds the pages of "
        "this run\n");
  }
  return status;
}

int RunMakeIndexes(const std::u16string& root_folder, const orvandex::Env& env) {
  const orvandex::IndexSummary summary =
      orvandex::MakeIndexes(root_folder, RunCatalog(), env, orvandex::HomePageSettings(),
                            orvandex::StopAtInterrupt(ProgressOnTerminal()));
  ReportFinishedPlacing(summary.finished_pages);
  std::ostringstream line;
  line << "Navigation of " << orvandex::Utf8(root_folder) << ": " << summary.page_count
       << " pages (" << summary.pages.new_files << " new, " << summary.pages.replaced
       << " replaced, " << summary.pages.unchanged << " already up to date); " << summary.film_count
       << " films, " << summary.director_count << " directors, " << summary.genre_count
       << " genres.\n";
  orvandex::WriteStandardOutput(line.str());
  return StatusAfterPlacing();
}

int RunMakeSearchFile(const std::u16string& root_folder, const orvandex::Env& env) {
  const orvandex::SearchFileSummary summary = orvandex::MakeSearchFile(
      root_folder, RunCatalog(), env, orvandex::StopAtInterrupt(ProgressOnTerminal()));
  ReportFinishedPlacing(summary.finished_pages);
  std::ostringstream line;
  line << (summary.up_to_date ? "Already up to date: " : "Wrote ") << orvandex::Utf8(summary.path)
       << ": " << summary.listed_count << " films listed of " << summary.film_count
       << " film pages.\n";
  orvandex::WriteStandardOutput(line.str());
  return StatusAfterPlacing();
}

int RunCheck(const std::u16string& root_folder, const orvandex::Env& env, const std::string& format,
             bool strict) {
  const orvandex::CheckReport report = orvandex::CheckSite(root_folder, RunCatalog().films, env);
  orvandex::WriteStandardOutput(format == "json" ? orvandex::JsonReport(report)
                                                 : orvandex::TextReport(report));
  return strict && !report.findings.empty() ? kExitFindings : 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Builds the navigation and the search file of a film-catalogue site from its film "
      "pages.",
      "orvandex-cli"};
  app.set_version_flag("--version", std::string("orvandex-cli ") + ORVANDEX_VERSION);
  app.footer(
      "Exit status:\n"
      "  0    the command did its work (check: with findings or not)\n"
      "  1    an error, named on standard error: a missing folder, a page that cannot be read\n"
      "       or written, a site in use by another run; the site is left as it was, or, when\n"
      "       its pages were being put in place, the message says that the next run completes\n"
      "       the placing\n"
      "  2    a wrong command line\n"
      "  3    check --strict found something\n"
      "  130  make-indexes or make-search-file stopped by Ctrl-C (143 by SIGTERM, 129 by\n"
      "       SIGHUP): before the placing nothing is kept; during it, it is finished first");
  app.require_subcommand(1);

  std::string root;  // empty: the current folder
  auto* indexes = app.add_subcommand(
      "make-indexes",
      "Writes the director, genre, sought, untranslated and letter pages into ROOT/indexes and "
      "the home page ROOT/index.html.");
  indexes->add_option("ROOT", root, "the site's root folder (default: the current folder)");
  auto* search = app.add_subcommand(
      "make-search-file",
      "Writes ROOT/search.txt: the titles of every sought and every untranslated film.");
  search->add_option("ROOT", root, "the site's root folder (default: the current folder)");
  auto* check = app.add_subcommand(
      "check",
      "Reads every film page of ROOT/files with the rules of both commands and reports, one "
      "finding a line, what the navigation would leave out or show wrongly. Writes nothing. "
      "Exit status: 0 when the check ran (with findings or not), 1 on an error (a missing "
      "files folder, an unreadable page), 2 on a wrong command line, 3 with --strict when "
      "there are findings.");
  check->add_option("ROOT", root, "the site's root folder (default: the current folder)");
  std::string format = "text";
  check->add_option("--format", format, "text (one finding a line) or json")
      ->check(CLI::IsMember({"text", "json"}));
  bool strict = false;
  check->add_flag("--strict", strict, "exit with status 3 when there are findings");

  try {
    // The words as the system holds them: on Windows in UTF-16, so that a Cyrillic path comes
    // through whatever the console's code page.
    std::vector<std::string> words = orvandex::CommandLineWords(argc, argv);
    std::vector<char*> word_pointers;
    for (std::string& word : words) word_pointers.push_back(word.data());
    app.parse(static_cast<int>(word_pointers.size()), word_pointers.data());
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kExitUsage;
  }

  const orvandex::Env env = orvandex::Env::Default();
  // The writing commands stop where they can keep nothing, or finish their placing first; a
  // check writes nothing and ends at once.
  if (!*check) orvandex::CatchInterrupts();
  int status = kExitFailure;
  try {
    // A word of the command line is taken byte for byte (bytes that are not UTF-8 included).
    const std::u16string root_folder = RootFolderOf(root, env.collator);
    if (*check) {
      status = RunCheck(root_folder, env, format, strict);
    } else if (*indexes) {
      status = RunMakeIndexes(root_folder, env);
    } else {
      status = RunMakeSearchFile(root_folder, env);
    }
  } catch (const orvandex::RunCancelled&) {
    orvandex::WriteStandardError(
        "orvandex-cli: stopped before any page was replaced: the site is left as it was\n");
    status = orvandex::InterruptStatus();
  } catch (const std::exception& e) {
    orvandex::WriteStandardError(std::string("orvandex-cli: ") + e.what() + "\n");
    status = kExitFailure;
  }
  orvandex::InterruptHandled();
  return status;
}
