// The progress of a run on the terminal, with a clock that the test moves on: none for a run that
// ends within the delay, the film pages read once it has lasted longer, and the summary after it
// as it would be without a terminal.
#include "cli/run_progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "test_support/fixed_clock.h"

namespace orvandex {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using Stage = YieldPoint::Stage;

class TerminalStreams : public PrinterStreams {
 public:
  explicit TerminalStreams(bool terminal) : terminal_(terminal) {}
  void WriteOutput(std::string_view utf8) override { out += utf8; }
  void WriteError(std::string_view utf8) override { err += utf8; }
  bool ErrorIsTerminal() const override { return terminal_; }

  std::string out;
  std::string err;

 private:
  bool terminal_;
};

// A yield of the run, after the clock has moved on by `after` since the one before.
struct Point {
  nanoseconds after;
  Stage stage;
  int done;
  int total;
};

// The yields of a run of `total` film pages, one each, every `apart` on the clock.
std::vector<Point> FilmPages(int total, nanoseconds apart) {
  std::vector<Point> points;
  for (int done = 1; done <= total; ++done)
    points.push_back({apart, Stage::kFilmPage, done, total});
  return points;
}

TEST(RunProgressTest, ProgressShowsOnlyOnceTheRunHasLastedLongerThanTheDelay) {
  constexpr nanoseconds kJustOver = kProgressDelay + nanoseconds(1);
  struct Case {
    const char* name;
    std::vector<Point> points;
    std::string err;  // on the terminal, before the summary
  };
  const Case cases[] = {
      {"a short run shows nothing", FilmPages(3, milliseconds(300)), ""},
      {"a run of exactly the delay shows nothing",
       {{milliseconds(0), Stage::kFilmPage, 1, 2}, {kProgressDelay, Stage::kFilmPage, 2, 2}},
       ""},
      {"a short list that goes past the delay shows its last page",
       {{milliseconds(0), Stage::kFilmPage, 1, 3},
        {kJustOver, Stage::kFilmPage, 2, 3},
        {milliseconds(0), Stage::kFilmPage, 3, 3}},
       "\rReading film pages: 3/3\n"},
      {"a long list shows every 256th page and the last once past the delay",
       {{milliseconds(0), Stage::kFilmPage, 1, 900},
        {milliseconds(0), Stage::kFilmPage, 256, 900},
        {kJustOver, Stage::kFilmPage, 257, 900},
        {milliseconds(0), Stage::kFilmPage, 511, 900},
        {milliseconds(0), Stage::kFilmPage, 512, 900},
        {milliseconds(0), Stage::kFilmPage, 513, 900},
        {milliseconds(0), Stage::kFilmPage, 768, 900},
        {milliseconds(0), Stage::kFilmPage, 899, 900},
        {milliseconds(0), Stage::kFilmPage, 900, 900}},
       "\rReading film pages: 512/900\rReading film pages: 768/900\rReading film pages: "
       "900/900\n"},
      {"the delay counts from the start, not from the first page",
       {{kJustOver, Stage::kSiteTaken, 0, 0}, {milliseconds(0), Stage::kFilmPage, 1, 1}},
       "\rReading film pages: 1/1\n"},
      {"no other yield of a long run shows",
       {{kJustOver, Stage::kSiteTaken, 0, 0},
        {milliseconds(0), Stage::kInsidePage, 1, 1},
        {milliseconds(0), Stage::kGenrePage, 1, 1},
        {milliseconds(0), Stage::kBeforePlacing, 0, 0}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalStreams streams(true);
    LinePrinter printer(streams);
    test_support::FixedClock clock;
    const YieldFn yield = FilmPageProgress(printer, clock);
    ASSERT_TRUE(yield);
    for (const Point& p : c.points) {
      clock.Advance(p.after);
      EXPECT_TRUE(yield({p.stage, p.done, p.total}));
    }
    printer.PrintOutput("Wrote search.txt\n");
    EXPECT_EQ(streams.err, c.err);
    EXPECT_EQ(streams.out, "Wrote search.txt\n");
  }
}

TEST(RunProgressTest, NoProgressWhereStandardErrorIsNoTerminal) {
  TerminalStreams streams(false);
  LinePrinter printer(streams);
  test_support::FixedClock clock;
  EXPECT_FALSE(FilmPageProgress(printer, clock));
}

}  // namespace
}  // namespace orvandex
