/*
 * Keeps the module's one state object, built on first use and reset in place.
 */
#include "modulestate/module_state.h"

namespace pscore {

PdlModuleState& pdlModuleState() noexcept {
    static PdlModuleState state;
    return state;
}

void pdlSetModuleDirectory(const WCHAR* fileName) noexcept {
    WCHAR* out = pdlModuleState().moduleDirectory;
    DWORD keep = 0;
    for (DWORD i = 0; fileName && i < kModulePathChars - 1 && fileName[i]; ++i) {
        if (fileName[i] == u'\\') keep = i + 1;
    }
    for (DWORD i = 0; i < kModulePathChars; ++i) out[i] = i < keep ? fileName[i] : u'\0';
}

void pdlResetModuleState() noexcept { pdlModuleState() = PdlModuleState{}; }

}  // namespace pscore
