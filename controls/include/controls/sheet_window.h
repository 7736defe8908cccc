// The sheet window and the procedures every model page and every triggered
// dialog runs under: the PageData one sheet shares and the sheet window's
// own block, made by the first page and released after the last; the sheet
// window's subclass; the page and dialog procedures that route each control
// message to the item owning the control; help and message boxes.
#pragma once

#include "controls/item_records.h"
#include "controls/page_data.h"

#include <win/user.h>
#include <win/user_dialogs.h>

namespace uic {

// Messages to the sheet window and from it to its listeners.
inline constexpr UINT kPreparePageMessage = WM_USER + 1000;  // = kUpdateChangedMessage
inline constexpr UINT kListenerMessage = WM_USER + 1001;
inline constexpr UINT kSheetMovingMessage = WM_USER + 1002;
// WM_USER + 1003 is kSettingsChangedMessage (item_engine.h).

// Window property of every page and dialog: word 1 of its description.
inline constexpr char16_t kItemTableProperty[] = u"QX_UI_TB";

// Option bits of SheetBlock::options.
inline constexpr DWORD kOptionTips = 0x1;        // system-menu item 301
inline constexpr DWORD kOptionMessages = 0x2;    // item 302: the condition messages are asked
inline constexpr DWORD kOptionRemember = 0x4;    // item 303
inline constexpr DWORD kOptionsFromPrinter = 0x8;

inline constexpr UINT kSheetMenuId = 300;
inline constexpr UINT kSheetMenuTitleText = 740;
inline constexpr UINT kSheetBitmapControl = 12340;
inline constexpr UINT kSheetBitmapFallbackControl = 12323;
inline constexpr LONG kDefaultPopupOptions = 7;
inline constexpr char16_t kPopupValueName[] = u"Popup";

// Page commands.
inline constexpr INT kApplyCommand = 304;
inline constexpr INT kAboutCommand = 302;
inline constexpr INT kHelpCommand = 306;

// One per open triggered dialog, from the private heap; a copy of the
// current settings as they were when the dialog opened follows the header.
struct SavedDialogFrame {
    DWORD tag;         // kSavedDialogTag
    DWORD headerSize;  // sizeof(SavedDialogFrame)
    const void* dialogItems;
    HWND currentWindow;
    HWND owner;
    SavedDialogFrame* previous;
};
inline constexpr DWORD kSavedDialogTag = 256;
inline BYTE* savedSettings(SavedDialogFrame* f) { return reinterpret_cast<BYTE*>(f + 1); }

// The description a page or dialog window carries (QX_UI_TB), or null.
const PageDescription* windowDescription(HWND window) noexcept;
// The description whose word 1 (template id) `word` points at.
const PageDescription* descriptionOfWord(const LONG* word) noexcept;

// --- The sheet block ---------------------------------------------------------
// The window that holds the sheet block of a window's sheet: up the
// child-style parents to the top-level window, then along its owners (a
// triggered dialog's sheet owns it); null when none carries one.
HWND sheetBlockHolder(HWND window) noexcept;

// The sheet block (QX_PI_PS, a moveable global block) of a window's sheet,
// locked while this lives and unlocked at its end if the holder still
// exists. Empty without a block or with a block of the wrong tag.
class SheetBlockLock {
public:
    explicit SheetBlockLock(HWND window) noexcept;
    ~SheetBlockLock();
    SheetBlockLock(const SheetBlockLock&) = delete;
    SheetBlockLock& operator=(const SheetBlockLock&) = delete;
    SheetBlock* get() const { return block_; }
    SheetBlock* operator->() const { return block_; }
    explicit operator bool() const { return block_ != nullptr; }
    HWND holder() const { return holder_; }

private:
    HWND holder_ = nullptr;
    HGLOBAL memory_ = nullptr;
    SheetBlock* block_ = nullptr;
};

// The first page of a sheet makes the block (or finds it) and counts itself;
// the core's last page releases it.
BOOL attachSheetBlock(HWND sheet, PageData* d, const PageRecord* record) noexcept;
void detachSheetBlock(HWND sheet) noexcept;
LRESULT CALLBACK sheetWindowProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

// --- PageData ----------------------------------------------------------------
// The sheet's PageData, made from the first page's record, or the one its
// window already carries; the page count goes up by one. Null when the
// settings length (slot 78) is 0 or no memory can be had.
PageData* attachPageData(HWND sheet, const PageRecord* record) noexcept;
// Page count down by one; at 0 the PageData is released and null answered.
PageData* detachPageData(HWND sheet, PageData* d) noexcept;

// The sheet's tooltip: made with the PageData, cancelled by every message
// that moves the user on, destroyed with the PageData.
void createSheetTooltip(PageData* d, HWND sheet) noexcept;
void cancelSheetTooltip(PageData* d) noexcept;
void destroySheetTooltip(PageData* d) noexcept;

// --- Procedures --------------------------------------------------------------
INT_PTR CALLBACK pageDialogProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
INT_PTR CALLBACK triggeredDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

// Help for the item owning the focus window's control id: its help context,
// else the page's.
LONG_PTR helpForFocusedItem(PageData* d, HWND page, const PageDescription* description) noexcept;

INT uiMessageBoxFor(PageData* d, LPCWSTR text, LPCWSTR caption, UINT flags) noexcept;

// What entry 11 writes for each item of a page.
struct PageControl {
    LONG eventId;
    HWND control;
};

}  // namespace uic

// UIFuncTable entries 11, 12, 19, 21 and 49 (47 and 48: themes.h).
extern "C" LONG uiGetPageControls(HWND page, uic::PageControl* controls) noexcept;
extern "C" LONG uiAttachLegacyLook(HWND window, UINT message, WPARAM parameter) noexcept;
extern "C" void* uiGetPageSession(HWND window) noexcept;
extern "C" LONG uiGetPopupFlag(const ds::DriverServicesTable* services, LPCWSTR printer) noexcept;
extern "C" INT uiMessageBox(HWND window, LPCWSTR text, LPCWSTR caption, UINT flags) noexcept;
