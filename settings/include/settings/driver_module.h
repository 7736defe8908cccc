// Companion modules are loaded by file name from the directory of the module
// that holds the settings core (its own GetModuleFileNameW, cut after the
// last backslash).
#pragma once

#include <win/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace ds {

// The full path of companion `name` beside the module at `modulePath`; none
// for an empty name, a name that is not a plain file name, a module path
// without a directory, or a full path of 259 characters or more.
std::optional<std::u16string> companionPath(std::u16string_view modulePath, std::u16string_view name);

}  // namespace ds

// The module handle of the DLL that links the settings core, as its entry
// point received it at process attach.
extern "C" void dsSetDriverModule(HMODULE module) noexcept;
extern "C" HMODULE dsGetDriverModule() noexcept;

// Loads a companion file from this DLL's directory; null when the name is
// empty or null, the module path cannot be had, the path is too long, or
// the file does not load.
extern "C" HMODULE dsLoadDriverModule(LPCWSTR fileName) noexcept;

// 1 when the driver name is one of the twenty models, else 0; the language
// library is loaded from this DLL's directory and freed around the test.
extern "C" INT dsIsKnownModel(LPCWSTR driverName) noexcept;
