/*
 * Keeps the module's two library handles and three string buffers in plain globals. A pointer from
 * wmLoadString shows its text only until the next load into the same buffer.
 */
#include "params/module_state.h"

#include <win/resources.h>

namespace wm {
namespace {

HINSTANCE g_instance = nullptr;
HINSTANCE g_language = nullptr;
WCHAR g_strings[3][kStringSlotChars];

}  // namespace

void wmSetInstance(HINSTANCE instance) noexcept { g_instance = instance; }
HINSTANCE wmInstance() noexcept { return g_instance; }
void wmSetLanguage(HINSTANCE language) noexcept { g_language = language; }
HINSTANCE wmLanguage() noexcept { return g_language; }

HINSTANCE wmSheetLanguage(const ds::HostObject* host) noexcept {
    return g_language != nullptr || host == nullptr ? g_language : host->hLangModule;
}

const WCHAR* wmLoadString(HINSTANCE instance, UINT id, UINT slot) noexcept {
    WCHAR* buffer = g_strings[slot > 2 ? 2 : slot];
    buffer[0] = 0;
    // Clears the buffer again on failure, so callers get an empty string and never null.
    if (LoadStringW(instance, id, buffer, kStringSlotChars) <= 0) buffer[0] = 0;
    return buffer;
}

}  // namespace wm
