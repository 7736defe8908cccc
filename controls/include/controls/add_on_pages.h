// Pages and dialogs of add-on modules. The core builds an added page's
// controls and passes every message on to the module's own procedure; a
// link record on the window keeps what the core needs of it. For its own
// use a module asks for an AddOnBlock per page or dialog: a PageData-shaped
// header (so the tooltip and the template font work for the module's
// window), the HostObject in the word before the module's part, then that
// part. The entries take and answer machine words, as the interface DLL's
// services forward them.
#pragma once

#include "controls/item_records.h"
#include "controls/page_data.h"
#include "controls/rtl_layout.h"
#include "controls/themes.h"

#include <settings/host_object.h>
#include <win/user_dialogs.h>

namespace uic {

inline constexpr char16_t kAddOnPageProperty[] = u"QX_UI_ADDONPAGEPS";
inline constexpr char16_t kAddOnDialogProperty[] = u"QX_UI_ADDONDIALOGPS";

// Fixed global memory, zero-filled, in QX_UI_ADDONPAGEPS of the page.
struct AddOnPageLink {
    const PageRecord* pageRecord;
    ThemeWrapper* theme;  // made by the first visual-style test (entry 52)
    RtlState* rtl;        // null when the sheet is not right to left
    const ds::HostObject* hostObject;
};

// Fixed global memory, zero-filled, in QX_UI_ADDONDIALOGPS of the dialog.
struct AddOnDialogLink {
    DLGPROC dialogProc;
    const PageDescription* pageDescription;
    ThemeWrapper* theme;
    RtlState* rtl;
    const ds::HostObject* hostObject;
};

// What uiRunAddOnDialog hands its dialog procedure; the instance the dialog
// window comes from also gives its controls.
struct AddOnDialogStart {
    DLGPROC dialogProc;
    const PageDescription* pageDescription;
    HINSTANCE instance;
};

// An AddOnBlock: the header (settings length 0), the HostObject word, then
// the module's part.
struct AddOnBlockHead {
    PageData header;
    const ds::HostObject* hostObject;
};
static_assert(sizeof(PageData) % 8 == 0, "the HostObject word and the part stay 8-byte aligned");
inline constexpr SIZE_T kAddOnBlockHeadBytes = sizeof(AddOnBlockHead);

// The block a module's part belongs to, or null when the pointer is not the
// part of a live block.
AddOnBlockHead* addOnBlockOf(const void* part) noexcept;

// Allocation points the tests can make fail: global memory for the links
// and blocks, the private heap for the start record.
struct AddOnAllocators {
    void* (*link)(SIZE_T bytes) noexcept;
    void* (*block)(SIZE_T bytes) noexcept;
    void* (*start)(SIZE_T bytes) noexcept;
};
AddOnAllocators& AddOnAllocation() noexcept;

// The add-on dialog procedure (the start record is its creation parameter).
INT_PTR CALLBACK addOnDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace uic

// UIFuncTable entries 31-40, 43, 44 and 52-55: every argument and result a
// machine word.
using AddOnWord = UINT_PTR;
extern "C" AddOnWord uiCreateAddOnPage(AddOnWord services, AddOnWord page, AddOnWord size, AddOnWord moduleInstance,
                                       AddOnWord resourceInstance) noexcept;
extern "C" AddOnWord uiCreateAddOnDialog(AddOnWord services, AddOnWord dialog, AddOnWord size,
                                         AddOnWord moduleInstance, AddOnWord resourceInstance) noexcept;
extern "C" AddOnWord uiDestroyAddOn(AddOnWord part) noexcept;
extern "C" AddOnWord uiGetAddOnSession(AddOnWord part) noexcept;
extern "C" AddOnWord uiIsAddOnAttached(AddOnWord part) noexcept;
extern "C" AddOnWord uiGetAddOnSettings(AddOnWord part) noexcept;
extern "C" AddOnWord uiHideAddOn(AddOnWord part) noexcept;
extern "C" AddOnWord uiEnableAddOn(AddOnWord part, AddOnWord window, AddOnWord enable) noexcept;
// The first argument is ignored; -1 (as a word) when no dialog can be made,
// 0 when the owner is not inside a sheet of the core.
extern "C" AddOnWord uiRunAddOnDialog(AddOnWord ignored, AddOnWord instance, AddOnWord dialogTemplate, AddOnWord owner,
                                      AddOnWord dialogProc, AddOnWord pageDescription) noexcept;
extern "C" AddOnWord uiGetAddOnPageDescription(AddOnWord part) noexcept;
extern "C" AddOnWord uiSkipSheetHeader(AddOnWord block) noexcept;
extern "C" AddOnWord uiGetCurrentSettings(AddOnWord pageData) noexcept;
extern "C" AddOnWord uiThemeAddOn(AddOnWord control) noexcept;
extern "C" AddOnWord uiDrawAddOnThemeBackground(AddOnWord control, AddOnWord dc, AddOnWord rect) noexcept;
extern "C" AddOnWord uiIsAddOnRightToLeft(AddOnWord control) noexcept;
extern "C" AddOnWord uiGetAddOnLayoutDirection(AddOnWord control) noexcept;
