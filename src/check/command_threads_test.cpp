// Each command of a site, the check and the two runs, starts the threads of its pool once and
// spreads all of its work over them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "catalog/catalog.h"
#include "check/site_check.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/file_system.h"
#include "platform/thread_pool.h"
#include "search/make_search_file.h"
#include "test_support/test_site.h"

namespace orvandex {
namespace {

using test_support::AddSmallCatalogue;
using test_support::TestSite;

TEST(CommandThreadsTest, EachCommandStartsTheThreadsOfItsRunOnce) {
  const struct {
    std::string command;
    std::function<void(TestSite&, const Env&)> run;
  } commands[] = {
      {"make indexes", [](TestSite& site, const Env&) { site.Run(); }},
      {"make search file",
       [](TestSite& site, const Env& env) {
         MakeSearchFile(site.root(), site.catalog(), env, nullptr);
       }},
      {"check",
       [](TestSite& site, const Env& env) {
         FilmTable films;
         CheckSite(site.root(), films, env);
       }},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.command);
    TestSite site;
    AddSmallCatalogue(site);
    const Env env{FileSystem::Default(), site.collator(), site.clock()};
    const long before = ThreadPool::StartedThreads();
    c.run(site, env);
    EXPECT_EQ(ThreadPool::StartedThreads() - before, ThreadPool::WorkersForCores());
  }
}

}  // namespace
}  // namespace orvandex
