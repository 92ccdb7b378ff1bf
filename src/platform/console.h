// The command line's standard output and standard error: text given in UTF-8 with "\n" line
// ends, shown as such on a console and passed on byte for byte into a pipe or a file (on Windows
// with CR LF line ends and, where the program has a console, in that console's output code page,
// as the shell reading it expects).
// Nothing is buffered: each text goes to the system whole before the call returns, so a failure
// shows at the write that met it and nothing is left to flush at the end of the program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvandex {

// Write `utf8` whole. Throw Error ("standard output: <system's reason>") when the system does
// not take it all: a full disk, a closed pipe, a stream that is closed.
void WriteStandardOutput(std::string_view utf8);
void WriteStandardError(std::string_view utf8);

// The words of the command line in UTF-8: on POSIX `argv` itself (the bytes as they came), on
// Windows the command line as the system holds it in UTF-16, so that every character comes
// through.
std::vector<std::string> CommandLineWords(int argc, char** argv);

}  // namespace orvandex
