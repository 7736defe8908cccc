// Windows command lines: the program token, the argument split the C
// runtime makes, and the command line a program of the platform was given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dx::modules {

// The variable that carries a child's command line, UTF-8, byte for byte.
inline constexpr const char* kCommandLineVariable = "DORVAX_COMMAND_LINE";

// The program a command line names: the quoted first token, or up to the first blank.
std::u16string programToken(std::u16string_view commandLine);

// The arguments as the C runtime splits them (backslashes before a quote
// halve, an odd one escapes the quote; blanks outside quotes separate).
std::vector<std::u16string> splitArguments(std::u16string_view commandLine);

// A command line for host arguments, each quoted as needed.
std::u16string joinArguments(const std::vector<std::u16string>& arguments);

}  // namespace dx::modules
