// Process-wide state of the generator module: created by the first
// GetFuncTable of a load and released by pdlDisableDriver.
#pragma once

#include <win/types.h>
#include <win/winddi.h>

namespace pscore {

inline constexpr DWORD kModulePathChars = 260;

struct PdlModuleState {
    LONG fFirstCall = 1;
    HSEMAPHORE hGlyphSemaphore = nullptr;  // guards the cached glyph sets
    HMODULE hResourceModule = nullptr;     // the handle the caller passed last to GetFuncTable
    WCHAR moduleDirectory[kModulePathChars] = {};  // ends in a backslash; empty before process attach
};

PdlModuleState& pdlModuleState() noexcept;

// The module's directory, up to and including the last backslash of its file
// name; empty when the name has none.
void pdlSetModuleDirectory(const WCHAR* fileName) noexcept;
inline const WCHAR* pdlModuleDirectory() noexcept { return pdlModuleState().moduleDirectory; }

// The fallback resource module of the procset search.
inline HMODULE pdlResourceModule() noexcept { return pdlModuleState().hResourceModule; }
inline HSEMAPHORE pdlGlyphSemaphore() noexcept { return pdlModuleState().hGlyphSemaphore; }

// Back to the state at load: the entry point calls it at detach, since an
// unload need not drop the module's data.
void pdlResetModuleState() noexcept;

}  // namespace pscore
