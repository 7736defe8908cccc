// The UI control core as a module: its entry point, the state it keeps for
// the process, the class prefix, its two registered messages, the system
// classification later parts of the core consult, and the table of entry
// points the interface half binds.
#pragma once

#include "controls/item_types.h"

#include <settings/ui_func_table.h>
#include <win/sysinfo.h>

#include <span>

namespace uic {

inline constexpr int kClassPrefixLength = 256;
inline constexpr UINT kClassPrefixString = 1000;
inline constexpr char16_t kFallbackClassPrefix[] = u"CONFIG";
inline constexpr char16_t kHelpMessageName[] = u"commdlg_help";
inline constexpr char16_t kPopupMessageName[] = u"Popup_Message";

struct ModuleState {
    HINSTANCE instance = nullptr;
    WCHAR classPrefix[kClassPrefixLength] = {};
    bool prefixLoaded = false;
    UINT helpMessage = 0;   // 0 when registration failed
    UINT popupMessage = 0;  // 0 when registration failed
    INT versionQuery = 0;   // 1: the extended version query (or a plain 3.95 or later) is there
    INT legacyLook = 0;     // 1: sheets and controls draw the owner-drawn legacy look
    INT osClass = 0;        // 0 until first asked
    DWORD plainVersion = 0;
    BOOL extendedVersionKnown = FALSE;
    OSVERSIONINFOW extendedVersion{};
};

// The process's copy; written at attach and detach, and by sheet construction.
ModuleState& Module() noexcept;

// The prefix every window class of the core starts with: string 1000 of the
// module, else "CONFIG"; loaded once.
LPCWSTR ClassPrefix() noexcept;

// The system's class: 1 without the version query; from the extended query
// 2 (4.0 on the 95 platform), 3 (4.10), 4 (4.90), 5 (4.0 on NT), 6 (5.0),
// 7 (5.1), 0 for anything else. Computed on first use.
INT OsClass() noexcept;

// The rows the attach and detach walks run over: the built-in table unless a
// test hands its own (an empty span restores the built-in table).
void UseItemTypeRows(std::span<const ItemTypeRecord> rows) noexcept;

// The table GetUIFuncTable answers; entries 0-8 hold the stubs until the
// host writes its callbacks in.
ds::UIFuncTable* UIFuncTable() noexcept;

}  // namespace uic

// The module's entry point: TRUE or FALSE for process attach, TRUE for any
// other reason.
extern "C" BOOL uiDllEntry(HINSTANCE module, DWORD reason, LPVOID reserved) noexcept;
// Export, ordinal 2.
extern "C" ds::UIFuncTable* GetUIFuncTable() noexcept;
