// Reads a resource script into compiled resources.
#pragma once

#include "resource.h"

#include <filesystem>

namespace rescomp {

struct CompiledScript {
    std::vector<Resource> resources;  // sorted by (type, name, language)
    std::vector<std::filesystem::path> inputs;  // the script, its includes and the files it names
};

// Throws ScriptError with the file and line of the first fault.
CompiledScript compileScript(const std::filesystem::path& script);

}  // namespace rescomp
