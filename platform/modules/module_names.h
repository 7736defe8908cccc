// How a module name given to LoadLibrary or GetModuleHandle turns into a file.
#pragma once

#include "module_object.h"

#include <optional>
#include <string>
#include <string_view>

namespace dx::modules {

// No directory part: looked for among loaded modules and in the search directories.
bool isBareName(std::u16string_view name);
// ".DLL" added when the name has no extension; a trailing dot means none.
std::u16string withDefaultExtension(std::u16string_view name);
std::u16string_view fileNamePart(std::u16string_view windowsPath);

// A loaded module (not a data-file mapping unless dataFile) whose path, or
// for a bare name whose file name, matches.
std::shared_ptr<ModuleObject> findLoadedModule(std::u16string_view name, bool includeDataFiles);

struct ModuleFile {
    std::u16string windowsPath;
    std::string hostPath;
};
// The file a name loads: a path maps through the machine root; a bare name
// is looked for in the program's directory, then the system directory.
// Nothing, with ERROR_MOD_NOT_FOUND, when no file is there.
std::optional<ModuleFile> findModuleFile(std::u16string_view name);

}  // namespace dx::modules
