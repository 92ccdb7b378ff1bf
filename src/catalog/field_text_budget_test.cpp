#include "catalog/field_text_budget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"

namespace orvandex {
namespace {

constexpr char kMessageStart[] = "files/: the film pages give more than ";

// Charges `budget` with `charges` one after the other; the message of the charge that stops, or
// nothing when all of them pass.
std::string StopMessage(FieldTextBudget& budget, const std::vector<size_t>& charges) {
  try {
    for (size_t characters : charges) budget.Charge(characters);
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

// The bound is inclusive: text of exactly the most characters passes, whether it comes at once or
// in pieces, and one character more stops the run with the message that names the film folder
// and the bound.
TEST(FieldTextBudgetTest, ExactlyTheMostPassesAndOneMoreStops) {
  struct Case {
    std::vector<size_t> charges;
    bool stops;
  };
  const Case cases[] = {
      {{10}, false},   {{4, 6}, false},   {{9, 0, 1}, false}, {{11}, true},
      {{10, 1}, true}, {{4, 6, 1}, true}, {{5, 6}, true},
  };
  const std::string stop_message =
      std::string(kMessageStart) + "10 characters of titles, directors and genres";
  for (const Case& c : cases) {
    FieldTextBudget budget(u"files/", 10);
    const std::string message = StopMessage(budget, c.charges);
    if (c.stops) {
      EXPECT_EQ(message.rfind(stop_message, 0), 0u) << message;
    } else {
      EXPECT_EQ(message, "");
    }
  }
}

// A run's budget without a bound of its own is the one the README promises: 8,388,608
// characters pass, one more stops.
TEST(FieldTextBudgetTest, ARunMayHoldEightMebiCharacters) {
  FieldTextBudget budget(u"files/");
  EXPECT_EQ(StopMessage(budget, {8'388'608}), "");
  EXPECT_EQ(StopMessage(budget, {1}).rfind(std::string(kMessageStart) + "8388608 characters", 0),
            0u);
}

}  // namespace
}  // namespace orvandex
