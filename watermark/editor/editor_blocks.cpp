// Where the editor's data lives: the state on the window, the session and
// settings behind the state's AddOnBlock, the module's WatermarkBlock in
// them, and the language strings that steer the editor.
#include "editor/editor_state.h"

#include "params/module_state.h"
#include "store/record_text.h"

#include <propsheets/sheet_session.h>
#include <win/resources.h>
#include <win/user_windows.h>

namespace wm {

WatermarkEditorState* wmStateOf(HWND window) noexcept {
    return static_cast<WatermarkEditorState*>(window ? GetPropW(window, kStateProperty) : nullptr);
}

ps::SheetSession* wmSessionOf(WatermarkEditorState* state) noexcept {
    if (state == nullptr) return nullptr;
    return reinterpret_cast<ps::SheetSession*>(
        callService(hostOfState(state), ds::ServicesSlot::piGetAddOnSession, asWord(state)));
}

BYTE* wmWorkingOf(WatermarkEditorState* state) noexcept {
    ps::SheetSession* session = wmSessionOf(state);
    return session ? session->pWorking : nullptr;
}

// Returns the base of the settings that hold the state's data, and sets the wanted part pointers
// to that base plus the matching module entry's offsets. With no host, no settings or no matching
// entry, the part pointers keep their incoming values, so callers preset them, as wmBlockOf does.
BYTE* wmFindModuleBlocks(const ds::ModuleFuncTable* table, WatermarkEditorState* state, BYTE** devmodePart,
                         BYTE** printerPart, BYTE** systemPart) noexcept {
    if (state == nullptr) {
        if (devmodePart) *devmodePart = nullptr;
        if (printerPart) *printerPart = nullptr;
        if (systemPart) *systemPart = nullptr;
        return nullptr;
    }
    const ds::HostObject* host = hostOfState(state);
    BYTE* settings = wmWorkingOf(state);
    // A nonzero answer makes piGetAddOnSettings the source in place of the session's working copy,
    // even if it yields null.
    if (callService(host, ds::ServicesSlot::piIsAddOnAttached, asWord(state)) != 0)
        settings = reinterpret_cast<BYTE*>(callService(host, ds::ServicesSlot::piGetAddOnSettings, asWord(state)));
    if (host == nullptr || settings == nullptr) return settings;
    for (const ds::ModuleEntry& entry : ds::hostModules(*host)) {
        // A given table must match by address; with a null table the entry is found by its module
        // id.
        const bool ours = entry.pFuncTable && (entry.pFuncTable == table || (table == nullptr &&
                                                                             entry.pFuncTable->iModuleId == kWatermarkModuleId));
        if (!ours) continue;
        if (devmodePart) *devmodePart = settings + entry.iDevmodeOffset;
        if (printerPart) *printerPart = settings + entry.iPrinterOffset;
        if (systemPart) *systemPart = settings + entry.iSystemOffset;
        break;
    }
    return settings;
}

WatermarkBlock* wmBlockOf(WatermarkEditorState* state) noexcept {
    BYTE* devmode = nullptr;
    wmFindModuleBlocks(nullptr, state, &devmode, nullptr, nullptr);
    return reinterpret_cast<WatermarkBlock*>(devmode);
}

LONG wmLanguageNumber(UINT id) noexcept { return wmParseNumber(wmLoadString(wmLanguage(), id, 2)); }

// Reads three numbers parted by commas: "255,128,0" gives RGB(255, 128, 0). colour is left alone
// when the string is missing or empty.
bool wmLanguageColour(UINT id, COLORREF& colour) noexcept {
    WCHAR text[64];
    if (LoadStringW(wmLanguage(), id, text, 64) <= 0 || text[0] == 0) return false;
    LONG rgb[3] = {0, 0, 0};
    const WCHAR* p = text;
    for (LONG& c : rgb) {
        // The remainder brings 300 down to 44. p then moves past the next comma, or stays on the
        // terminator, so a string with too few numbers is not read past its end.
        c = wmParseNumber(p) % 256;
        while (*p && *p != u',') ++p;
        if (*p == u',') ++p;
    }
    colour = RGB(rgb[0], rgb[1], rgb[2]);
    return true;
}

}  // namespace wm
