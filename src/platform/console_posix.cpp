#include "platform/console.h"

#include <cstdio>

namespace orvandex {

namespace {

void WriteAll(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

void WriteStandardOutput(std::string_view utf8) { WriteAll(stdout, utf8); }

void WriteStandardError(std::string_view utf8) { WriteAll(stderr, utf8); }

std::vector<std::string> CommandLineWords(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace orvandex
