#include "cli/line_printer.h"

#include <exception>
#include <string>

#include "platform/console.h"
#include "platform/terminal.h"

namespace orvandex {

namespace {

class ProgramStreams : public PrinterStreams {
 public:
  void WriteOutput(std::string_view utf8) override { WriteStandardOutput(utf8); }
  void WriteError(std::string_view utf8) override { WriteStandardError(utf8); }
  bool ErrorIsTerminal() const override { return StandardErrorIsTerminal(); }
};

}  // namespace

PrinterStreams& StandardStreams() {
  static ProgramStreams streams;
  return streams;
}

LinePrinter::LinePrinter(PrinterStreams& streams)
    : streams_(streams), on_terminal_(streams.ErrorIsTerminal()) {}

void LinePrinter::ShowProgress(std::string_view text) {
  if (!on_terminal_) return;
  std::string line = "\r";
  line += text;
  if (text.size() < progress_size_) line.append(progress_size_ - text.size(), ' ');
  progress_shown_ = true;
  progress_size_ = text.size();
  try {
    streams_.WriteError(line);
  } catch (const std::exception&) {
    // The progress only shows a person how far the run is; the run goes on without it.
  }
}

void LinePrinter::EndProgress() {
  if (!progress_shown_) return;
  progress_shown_ = false;
  progress_size_ = 0;
  try {
    streams_.WriteError("\n");
  } catch (const std::exception&) {
    // As for the progress itself.
  }
}

void LinePrinter::PrintOutput(std::string_view text) {
  EndProgress();
  streams_.WriteOutput(text);
}

void LinePrinter::PrintError(std::string_view line) {
  EndProgress();
  try {
    streams_.WriteError(line);
  } catch (const std::exception&) {
    // Standard error is where a failure would be told.
  }
}

}  // namespace orvandex
