// The state a property sheet's pages share (PageData, kept on the sheet's
// top-level window) and the sheet window's own block, with the operations
// through which items reach the two settings copies behind the PageData, the
// host's services and the small text and window helpers they share.
#pragma once

#include "controls/item_records.h"
#include "controls/restricted_controls.h"

#include <settings/services_table.h>
#include <win/types.h>
#include <win/user.h>

namespace uic {

struct ItemTypeRecord;
struct ThemeWrapper;

inline constexpr DWORD kPageDataTag = 277;
inline constexpr DWORD kSheetBlockTag = 262;
inline constexpr int kFaceNameLength = 32;
inline constexpr int kSheetListeners = 10;

// Flag bits of PageData::flags.
inline constexpr DWORD kChangedThisPass = 0x01;
// An item writes its controls (a load or a numeric update): their
// notifications are not the user's edits and store nothing.
inline constexpr DWORD kLoadingItem = 0x10;
inline constexpr DWORD kRestrictedSheet = 0x20;
inline constexpr DWORD kRepeatRefresh = 0x40;

// Text pool: buffers 0-2 for sheet texts, 3-6 for the two-part text lookup.
inline constexpr int kTextPoolBuffers = 7;
inline constexpr int kTextBufferLength = 4096;

// One per sheet; the reference copy and then the current copy of the
// settings follow the header, each 8-byte aligned.
struct PageData {
    DWORD tag;         // kPageDataTag
    DWORD headerSize;  // sizeof(PageData)
    void* session;     // the SheetSession
    const void* pageItems;    // item table of the active page (word 1 of its description)
    const void* dialogItems;  // item table of the open triggered dialog
    HINSTANCE moduleInstance;
    HINSTANCE resourceInstance;
    const void* pageRecord;   // the PageRecord that created it
    DWORD flags;
    HWND currentWindow;  // the active page or open dialog
    HWND tooltip;
    HWND owner;          // the sheet window or the innermost open dialog
    HDWP deferred;       // open during a refresh pass
    HBRUSH background;
    HHOOK keyboardHook;
    LONG keyboardHookUses;
    RestrictedControls lockedControls;  // the controls a restricted sheet locked
    LONG pageCount;
    WCHAR* tipText;   // the tooltip's text being shown, from the private heap
    HFONT tipFont;    // the tooltip's font, made from the template font
    LONG lastX;       // the pointer (screen) at the last tick on which it moved
    LONG lastY;
    void* multiSelection;
    const ItemTypeRecord* lastType;  // the type FindItemType found last
    LONG fontPoints;
    WCHAR fontFace[kFaceNameLength];
    void* overrideRoot;
    void* ringSentinel;
    void* savedDialogs;
    WCHAR* textPool;  // kTextPoolBuffers buffers, from the private heap
    DWORD settingsLength;
    const ds::DriverServicesTable* services;
};

// The sheet window's block (window property QX_PI_PS).
struct SheetBlock {
    DWORD tag;   // kSheetBlockTag
    DWORD size;  // sizeof(SheetBlock)
    DWORD options;
    WNDPROC previousProc;
    LONG corePages;
    HMODULE driverModule;
    HWND listeners[kSheetListeners];
    LPCWSTR printerName;
    HMENU menu;
    const ds::DriverServicesTable* services;
    ThemeWrapper* theme;  // made by the first visual-style test
    void* layout;
};

inline constexpr char16_t kPageDataProperty[] = u"QX_UI_PS";
inline constexpr char16_t kSheetBlockProperty[] = u"QX_PI_PS";

constexpr SIZE_T alignedCopy(SIZE_T bytes) { return (bytes + 7) & ~SIZE_T{7}; }
// Bytes of a PageData block holding settings of this length.
constexpr SIZE_T pageDataBytes(DWORD settingsLength) {
    return alignedCopy(sizeof(PageData)) + 2 * alignedCopy(settingsLength);
}
inline BYTE* referenceCopy(PageData* d) { return reinterpret_cast<BYTE*>(d) + alignedCopy(sizeof(PageData)); }
inline BYTE* currentCopy(PageData* d) { return referenceCopy(d) + alignedCopy(d->settingsLength); }

// The PageData of a window's sheet: up the child-style parents to the
// top-level window, then its QX_UI_PS property; null without one.
PageData* sheetPageData(HWND window) noexcept;

// --- Settings by SettingCode ------------------------------------------------
// Every access checks offset and size against the settings length: outside
// the copies a read answers 0 or null and a write does nothing.

// The byte offset a code names in a copy; -1 when it names none (code -1,
// an offset past the copies).
LONG decodeSetting(const PageData* d, LONG code) noexcept;

LONG getCurrentValue(PageData* d, LONG code) noexcept;
LONG setCurrentValue(PageData* d, LONG code, LONG value) noexcept;
LONG getReferenceValue(PageData* d, LONG code) noexcept;
LONG setReferenceValue(PageData* d, LONG code, LONG value) noexcept;
// Address of a text setting (its first byte in the copy); null out of range.
BYTE* currentText(PageData* d, LONG code) noexcept;
BYTE* referenceText(PageData* d, LONG code) noexcept;
BYTE* copyIntoCurrent(PageData* d, LONG code, const void* source, DWORD bytes) noexcept;
BYTE* copyIntoReference(PageData* d, LONG code, const void* source, DWORD bytes) noexcept;
void settleCopies(PageData* d) noexcept;
void revertCopies(PageData* d) noexcept;
LONG getWorkingValue(PageData* d, LONG code) noexcept;

// The item's decoded offset (-1 none), with its setting's address in the
// source (null: the page record's default copy) and in the current copy; both
// null unless all `settingWords` words lie inside the copies.
struct ItemSettingPlace {
    LONG offset = -1;
    const BYTE* source = nullptr;
    BYTE* current = nullptr;
};
ItemSettingPlace itemSettingAddress(PageData* d, const ItemDescription* item, const BYTE* source) noexcept;
LONG copyItemDefault(PageData* d, const ItemDescription* item, const BYTE* source) noexcept;
LONG differsFromWorking(PageData* d) noexcept;

// --- Texts ------------------------------------------------------------------
// A text of the sheet in pool buffer 0-2 (never null while the pool can be
// had; "" for id 0 and a text not found).
LPCWSTR loadSheetText(PageData* d, HINSTANCE instance, UINT id, int buffer) noexcept;
// The items' text of an id in pool buffer 3 + slot (slot 0-2; buffer 6 is
// its scratch): the sheet's override, else the host module's string, whose
// number (after its first ",", or the whole text without one) names a
// language string that replaces it, a prefix and its comma staying; 0 keeps
// the host's text. An id the host lacks, or a null host, reads the language
// module. Ids above 65536 are type-256 resources. The text stays valid until
// the next lookup into the same slot of the sheet: a caller that keeps one
// copies it. Null only when the pool cannot be had. A host string naming a
// language string the language module lacks reads as its prefix alone (empty
// for a bare number), said once in a debug line.
LPCWSTR lookupSheetText(PageData* d, HINSTANCE host, HINSTANCE language, UINT id, int slot) noexcept;
// One debug line per host string id and process: "DORVAXC: host string <id>
// <what>; <outcome>".
void reportBadHostString(UINT id, LPCWSTR what, LPCWSTR outcome) noexcept;
// A private-heap copy of a string table entry, kTextBufferLength units; the
// caller frees it with PoolFree. Null when the string or the memory is
// missing.
WCHAR* loadStringCopy(HINSTANCE instance, UINT id) noexcept;
// "#<id>" as a window text becomes string <id> of the sheet's resources.
void expandHashText(HWND window, PageData* d) noexcept;
DWORD parseNumber(LPCWSTR* position, WCHAR separator) noexcept;
LONG parseSignedNumber(LPCWSTR* position, WCHAR separator) noexcept;
// Frees the text pool (with the PageData).
void freeTextPool(PageData* d) noexcept;
// Frees the multiple-selection buffer a host left (with the PageData).
void freeMultiSelection(PageData* d) noexcept;
// The per-sheet text override of an id, or null when it has none.
LPCWSTR findTextOverride(PageData* d, UINT id) noexcept;

// --- Help -------------------------------------------------------------------
// A WinHelp command for the sheet's help file (string 700 of its resources):
// a ".chm" name through CallHtmlHelp (controls/html_help.h), any other
// through WinHelpW, either in the folder of the resource module. The help
// call's answer; 0 without a help file.
LONG_PTR sheetHelp(PageData* d, HWND window, UINT command, ULONG_PTR data) noexcept;

// --- Windows ----------------------------------------------------------------
void showItemWindow(HWND window, int show, PageData* d) noexcept;
void enableItemWindow(HWND window, BOOL enable) noexcept;
LONG isWindowShown(HWND window) noexcept;
// flag 1 list box, 0 combo box; entries' 16-bit data ascend.
LONG findListEntryByData(LONG listFlag, HWND window, LONG value) noexcept;
void pumpMessages(HWND window) noexcept;

}  // namespace uic

// UIFuncTable entries 15-18: the settings copies of a window's sheet;
// selector 1 the reference copy, any other the current one.
extern "C" LONG uiGetPageSetting(HWND window, LONG code, LONG selector) noexcept;
extern "C" LONG uiSetPageSetting(HWND window, LONG code, LONG value, LONG selector) noexcept;
extern "C" BYTE* uiGetPageSettingText(HWND window, LONG code, LONG selector) noexcept;
extern "C" BYTE* uiSetPageSettingData(HWND window, LONG code, const void* source, DWORD bytes, LONG selector) noexcept;
