// orvandex-cli: the command line front end. It drives the same core commands as the window, for
// scripts: "make-indexes" builds the site's navigation, "make-search-file" writes "search.txt".
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <string>

#include "catalog/catalog.h"
#include "catalog/root_folder.h"
#include "platform/codec.h"
#include "platform/env.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "search/make_search_file.h"
#include "site/make_indexes.h"

namespace {

using orvandex::YieldFn;
using orvandex::YieldPoint;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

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

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Builds the navigation and the search file of a film-catalogue site from its film "
      "pages.",
      "orvandex-cli"};
  app.set_version_flag("--version", std::string("orvandex-cli ") + ORVANDEX_VERSION);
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

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kExitUsage;
  }

  orvandex::Env env = orvandex::Env::Default();
  orvandex::Catalog catalog;
  const YieldFn progress = ProgressOnTerminal();
  try {
    // A word of the command line is taken byte for byte (bytes that are not UTF-8 included).
    const std::u16string root_folder = RootFolderOf(root, env.collator);
    if (*indexes) {
      orvandex::IndexSummary summary =
          orvandex::MakeIndexes(root_folder, catalog, env, orvandex::HomePageSettings(), progress);
      std::cout << "Navigation of " << orvandex::Utf8(root_folder) << ": " << summary.page_count
                << " pages (" << summary.pages.new_files << " new, " << summary.pages.replaced
                << " replaced, " << summary.pages.unchanged << " already up to date); "
                << summary.film_count << " films, " << summary.director_count << " directors, "
                << summary.genre_count << " genres.\n";
    } else {
      orvandex::SearchFileSummary summary =
          orvandex::MakeSearchFile(root_folder, catalog, env, progress);
      std::cout << (summary.up_to_date ? "Already up to date: " : "Wrote ")
                << orvandex::Utf8(summary.path) << ": " << summary.listed_count
                << " films listed of " << summary.film_count << " film pages.\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "orvandex-cli: " << e.what() << "\n";
    return kExitFailure;
  }
  return 0;
}
