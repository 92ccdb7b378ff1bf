// The command line's standard output and standard error: text given in UTF-8, shown as such on
// a console and passed on byte for byte into a pipe or a file (on Windows, where the program has
// a console, in that console's output code page, as the shell reading it expects).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvandex {

void WriteStandardOutput(std::string_view utf8);
void WriteStandardError(std::string_view utf8);

// The words of the command line in UTF-8: on POSIX `argv` itself (the bytes as they came), on
// Windows the command line as the system holds it in UTF-16, so that every character comes
// through.
std::vector<std::string> CommandLineWords(int argc, char** argv);

}  // namespace orvandex
