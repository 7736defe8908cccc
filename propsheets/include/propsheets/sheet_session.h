// The SheetSession: the interface DLL's record of one property-sheet call.
// One zero-filled GlobalAlloc block holds the fixed part below, then four
// SettingsBuffers of the HostObject's iSettingsSize bytes each (printer copy,
// working copy, defaults copy, input copy), each starting 8-byte aligned.
// The UI control core reaches it through the services table; the watermark
// module includes this header and reads a few fields directly. Members have
// their natural types and keep this order.
#pragma once

#include <controls/item_records.h>
#include <settings/host_object.h>
#include <win/compstui.h>
#include <win/devmode.h>
#include <win/types.h>

#include <cstddef>

namespace ps {

inline constexpr DWORD kSheetSessionTag = 278;
inline constexpr int kSheetNameChars = 260;  // 259 characters and a terminator

struct SheetSession;
using ItemEvent = uic::ItemEvent;  // the UI control core's record

// The session's item-event entry: (page window value, ItemEvent, session).
using ItemEventFn = LONG (*)(UINT_PTR window, ItemEvent* event, SheetSession* session) noexcept;
// The session's close entry: (session, settings, fFinal) -> 16-bit result.
using CloseSheetFn = SHORT (*)(SheetSession* session, BYTE* settings, LONG final) noexcept;

struct SheetSession {
    DWORD iTag;         // kSheetSessionTag
    DWORD iHeaderSize;  // sizeof(SheetSession): the copies start behind it
    HWND hwndParent;    // 0 from both cores
    BYTE* pWorking;     // the copy the pages edit and the one that is saved
    BYTE* pDefaults;    // the model defaults (UI-facing pointer)
    DWORD iDevmodeSize;  // DEVMODE part with the add-on DEVMODE blocks; base of SettingCode tag 1
    DWORD iSystemBlockOffset;
    DWORD iSettingsSize;
    WCHAR szPrinterName[kSheetNameChars];
    PFNCOMPROPSHEET pfnComPropSheet;  // null without the common property sheet host
    HANDLE hComPropSheet;
    LONG fReadOnly;
    HANDLE hPrinter;
    CloseSheetFn pfnCloseSheet;
    LONG iSheetResult;  // 0 until a page confirmed a change
    LONG fDeviceSheet;
    LONG fDocumentSheet;
    LONG iSheetVariant;
    HMODULE hSheetUiModule;
    HMODULE hDriverModule;
    HMODULE hLangModule;
    ItemEventFn pfnItemEvent;
    LONG iBusyCount;  // live pages of the sheet
    LONG iAddedPageCount;
    void* pAddedPages;
    LONG iSheetPageCount;
    const ds::HostObject* pHostObject;
    const ds::PageList* pPageList;
    const ds::ConditionMessageList* pConditionMessages1;
    const ds::ConditionMessageList* pConditionMessages2;
    const ds::ConditionMessageList* pConditionMessages3;
    const ds::DialogTriggerList* pDialogTriggers;
    DEVMODEW* pdmOut;
    DWORD cbOut;  // the caller's output capacity (document sheets)
    WORD fMode;
    LONG fLoadedFromPrinter;
    LONG fReady;
    BYTE* pPrinterCopy;
    BYTE* pWorkingCopy;
    BYTE* pDefaultsCopy;
    BYTE* pInputCopy;
    const DEVMODEW* pdmIn;
    WCHAR szPrinterNameCopy[kSheetNameChars];
    WCHAR szCaption[kSheetNameChars];
    WCHAR szAboutCaption[kSheetNameChars];
    LONG fMirroringAllowed;
    LONG iLangCodePage;
    BYTE* pOwnedSettings;  // the device sheet's settings buffer, freed with the session
};

// Bytes of one copy's slot: the settings size rounded up to 8.
constexpr std::size_t sheetCopyStride(DWORD settingsSize) { return (std::size_t{settingsSize} + 7) & ~std::size_t{7}; }
constexpr std::size_t sheetHeaderBytes() { return (sizeof(SheetSession) + 7) & ~std::size_t{7}; }
constexpr std::size_t sheetSessionBytes(DWORD settingsSize) { return sheetHeaderBytes() + 4 * sheetCopyStride(settingsSize); }


}  // namespace ps
