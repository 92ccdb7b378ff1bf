/*
 * Checks IsOutputPage against a table of root-relative targets, many of them a single step from a
 * rule's edge, such as a missing number or a suffix one letter short.
 */
#include "catalog/output_pages.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codec.h"
#include "platform/paths.h"

namespace orvandex {
namespace {

// Spells the folder through SystemRelativeName, as IsOutputPage does, so that the rows match
// whichever separator the platform uses.
std::u16string InIndexes(std::u16string_view name) {
  return SystemRelativeName(u"indexes\\") + std::u16string(name);
}

TEST(OutputPagesTest, OnlyThePagesThatRunsWriteAreOutputPages) {
  const struct {
    std::u16string target;
    // False also for names that count only in the other folder: directors.html in the root,
    // index.html in the index folder.
    bool output;
  } cases[] = {
      {u"index.html", true},
      {u"search.txt", true},
      {InIndexes(u"directors.html"), true},
      {InIndexes(u"genere.html"), true},
      {InIndexes(u"ask.html"), true},
      {InIndexes(u"translate.html"), true},
      {InIndexes(u"0_01_symb.html"), true},
      {InIndexes(u"0_25_sh.html"), true},
      {InIndexes(u"0_0.html"), true},
      {InIndexes(u"0_49999.html"), true},
      {InIndexes(u"000_0.html"), true},
      {InIndexes(u"000_49999.html"), true},
      {u"indexes/0_7.html", true},          // the spelling of the director and genre pages' paths
      {InIndexes(u"0_50000.html"), false},  // beyond the name lists
      {InIndexes(u"0_07.html"), false},     // no page's number is written so
      {InIndexes(u"0_.html"), false},
      {InIndexes(u"0_x.html"), false},
      {InIndexes(u"000_1.htm"), false},
      {InIndexes(u"index.html"), false},
      {InIndexes(u".orvandex-1-2-3.tmp"), false},
      {u"directors.html", false},
      {u".orvandex.lock", false},
      {u".orvandex.placing", false},
      {u"files", false},
      {SystemRelativeName(u"files\\") + u"film.html", false},
      {u"covers/a.jpg", false},
      {u"lnk/victim.html", false},
      {u"indexes", false},
      {u"", false},
  };
  // EXPECT_EQ lets the later rows run after a failure, so the message names the target.
  for (const auto& c : cases) EXPECT_EQ(IsOutputPage(c.target), c.output) << Utf8(c.target);
}

}  // namespace
}  // namespace orvandex
