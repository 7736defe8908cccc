// Where a token of a script came from, and the one error type the compiler throws.
#pragma once

#include <stdexcept>
#include <string>

namespace rescomp {

struct Location {
    std::string file;
    int line = 0;
};

class ScriptError : public std::runtime_error {
public:
    ScriptError(const Location& where, const std::string& message)
        : std::runtime_error(where.file + ":" + std::to_string(where.line) + ": error: " + message) {}
};

}  // namespace rescomp
