// Asks for a password on the terminal, without showing what is typed.
#pragma once

#include <optional>
#include <string>

namespace orvandex {

// Writes `prompt` to the terminal and reads one line with echo off (POSIX: /dev/tty; Windows:
// the console), in UTF-8 without its line end. nullopt when the program has no terminal to ask
// on (a script, a service) or the user ends the input (Ctrl-D, Ctrl-Z).
std::optional<std::string> PromptForPassword(const std::string& prompt);

}  // namespace orvandex
