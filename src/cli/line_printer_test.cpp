// The line printer over streams of the test's own: a progress line shown only on a terminal and
// ended before any other text, and a failed write of the output that never passes unseen.
#include "cli/line_printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"

namespace orvandex {
namespace {

// Keeps what is written to each stream; a stream told to fail throws as the system's would.
class FakeStreams : public PrinterStreams {
 public:
  // The printer asks ErrorIsTerminal once, in its constructor, so `terminal` has to be settled
  // before a printer is made over these streams.
  explicit FakeStreams(bool terminal) : terminal_(terminal) {}

  void WriteOutput(std::string_view utf8) override {
    // Throws before appending, so `out_` holds only the text of writes that succeeded.
    if (output_fails_) throw Error("standard output: No space left on device");
    out_ += utf8;
  }
  void WriteError(std::string_view utf8) override {
    if (error_fails_) throw Error("standard error: Input/output error");
    err_ += utf8;
  }
  bool ErrorIsTerminal() const override { return terminal_; }

  bool terminal_;
  // The printer holds the streams by reference, so a test can set these flags between two calls
  // and the next write fails.
  bool output_fails_ = false;
  bool error_fails_ = false;
  std::string out_;
  std::string err_;
};

// One call of the printer.
struct Step {
  enum class Kind { kProgress, kEnd, kOutput, kError };
  Kind kind;
  // Not read for kEnd, where the cases pass "".
  const char* text;
};

// Plays the steps on one printer, so the progress state left by a step is what the next one meets.
void Play(LinePrinter& printer, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::Kind::kProgress: printer.ShowProgress(step.text); break;
      case Step::Kind::kEnd: printer.EndProgress(); break;
      case Step::Kind::kOutput: printer.PrintOutput(step.text); break;
      case Step::Kind::kError: printer.PrintError(step.text); break;
    }
  }
}

TEST(LinePrinterTest, ProgressLineIsEndedBeforeAnyOtherText) {
  using Kind = Step::Kind;
  // `out` and `err` are the whole text each stream must hold after the last step. They are
  // compared apart, so a case does not show the order of writes between the two streams.
  struct Case {
    const char* name;
    bool terminal;
    std::vector<Step> steps;
    const char* out;
    const char* err;
  };
  // The padding is the difference in bytes to the line shown before: "Reading: 10/10" has 14 and
  // "Reading: 1/1" has 12, so two blanks follow the second. Ending the line sets the kept size
  // back to 0, which is why "p" after the ended "long line" gets no blanks, where a size of 9
  // would have given it eight.
  const Case cases[] = {
      {"an error after the progress starts on a line of its own",
       true,
       {{Kind::kProgress, "Reading film pages: 256/600"}, {Kind::kError, "orvandex-cli: failed\n"}},
       "",
       "\rReading film pages: 256/600\norvandex-cli: failed\n"},
      {"the output after the progress ends the progress line first",
       true,
       {{Kind::kProgress, "Reading film pages: 2/2"}, {Kind::kOutput, "Wrote x\n"}},
       "Wrote x\n",
       "\rReading film pages: 2/2\n"},
      {"a progress line replaces the one before, blanking what was longer",
       true,
       {{Kind::kProgress, "Reading: 10/10"}, {Kind::kProgress, "Reading: 1/1"}, {Kind::kEnd, ""}},
       "",
       "\rReading: 10/10\rReading: 1/1  \n"},
      {"a progress line is ended once",
       true,
       {{Kind::kProgress, "p"},
        {Kind::kEnd, ""},
        {Kind::kEnd, ""},
        {Kind::kError, "e\n"},
        {Kind::kOutput, "o\n"}},
       "o\n",
       "\rp\ne\n"},
      {"a new progress line after an ended one is not padded",
       true,
       {{Kind::kProgress, "long line"}, {Kind::kError, "e\n"}, {Kind::kProgress, "p"}},
       "",
       "\rlong line\ne\n\rp"},
      {"without a progress line nothing is ended",
       true,
       {{Kind::kEnd, ""}, {Kind::kError, "e\n"}, {Kind::kOutput, "o\n"}},
       "o\n",
       "e\n"},
      {"no progress where standard error is no terminal",
       false,
       {{Kind::kProgress, "Reading film pages: 256/600"},
        {Kind::kError, "orvandex-cli: failed\n"},
        {Kind::kEnd, ""}},
       "",
       "orvandex-cli: failed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New streams and a new printer for each case, so no text or progress state passes from one to
    // the next.
    FakeStreams streams(c.terminal);
    LinePrinter printer(streams);
    EXPECT_EQ(printer.shows_progress(), c.terminal);
    Play(printer, c.steps);
    EXPECT_EQ(streams.out_, c.out);
    EXPECT_EQ(streams.err_, c.err);
  }
}

TEST(LinePrinterTest, OutputThatFailsThrowsAfterEndingTheProgressLine) {
  FakeStreams streams(true);
  LinePrinter printer(streams);
  printer.ShowProgress("Reading film pages: 1/1");
  // Set only now, with the progress line already shown, so that PrintOutput has a line to end
  // before its own write fails.
  streams.output_fails_ = true;
  EXPECT_THROW(printer.PrintOutput("Wrote x\n"), Error);
  // The line break was written by the PrintOutput that threw, and the progress counts as ended
  // since then, so this message adds no second one.
  printer.PrintError("orvandex-cli: standard output: No space left on device\n");
  EXPECT_EQ(streams.err_,
            "\rReading film pages: 1/1\norvandex-cli: standard output: No space left on device\n");
}

// Standard error is where a failure would be told: when it fails itself, the printer goes on.
TEST(LinePrinterTest, StandardErrorThatFailsStopsNothing) {
  FakeStreams streams(true);
  LinePrinter printer(streams);
  streams.error_fails_ = true;
  EXPECT_NO_THROW(printer.ShowProgress("Reading film pages: 1/1"));
  // The failed ShowProgress still marked its line as shown, so this call fails twice, at the line
  // break and at the message, and both exceptions are swallowed. The mark is cleared before the
  // line break is tried, so PrintOutput below goes straight to standard output.
  EXPECT_NO_THROW(printer.PrintError("orvandex-cli: failed\n"));
  EXPECT_NO_THROW(printer.PrintOutput("Wrote x\n"));
  EXPECT_EQ(streams.out_, "Wrote x\n");
}

}  // namespace
}  // namespace orvandex
