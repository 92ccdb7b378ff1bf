// LinePrinter: the command line's one way to its standard output and standard error. It knows
// whether standard error is a terminal, keeps there the progress line that rewrites itself, ends
// that line before any other text, and lets no failed write of the output pass unseen. The
// program has one, used from its main thread; it lives as long as the program.
#pragma once

#include <cstddef>
#include <string_view>

namespace orvandex {

// Where a LinePrinter's text goes: the program's standard streams, or a fake in a test.
class PrinterStreams {
 public:
  virtual ~PrinterStreams() = default;
  // Write `utf8` whole; throw Error naming the stream when the system does not take it all.
  virtual void WriteOutput(std::string_view utf8) = 0;
  virtual void WriteError(std::string_view utf8) = 0;
  // True iff standard error is a terminal, which a person watches.
  virtual bool ErrorIsTerminal() const = 0;
};

// The program's own standard output and standard error (platform/console.h), which write
// unbuffered, so that nothing is left to flush at the end.
PrinterStreams& StandardStreams();

class LinePrinter {
 public:
  explicit LinePrinter(PrinterStreams& streams = StandardStreams());
  LinePrinter(const LinePrinter&) = delete;
  LinePrinter& operator=(const LinePrinter&) = delete;

  // True iff standard error is a terminal, where ShowProgress shows its line.
  bool shows_progress() const { return on_terminal_; }

  // On a terminal, shows `text` (one line, without its end) in place of the progress line shown
  // before, padded with blanks where that one was longer; elsewhere nothing. A terminal that
  // fails stops nothing: that progress is lost.
  void ShowProgress(std::string_view text);

  // Ends the progress line, if one is shown, so that what follows starts on a line of its own.
  void EndProgress();

  // Prints `text` (whole lines) to standard output, after ending the progress line.
  // Throws Error when standard output does not take all of it.
  void PrintOutput(std::string_view text);

  // Prints `line` (ended by "\n") to standard error, after ending the progress line. Never
  // throws: a standard error that fails leaves nobody to tell.
  void PrintError(std::string_view line);

 private:
  PrinterStreams& streams_;
  const bool on_terminal_;
  bool progress_shown_ = false;
  size_t progress_size_ = 0;  // of the progress line shown, in bytes
};

}  // namespace orvandex
