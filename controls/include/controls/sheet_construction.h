// Building a sheet's pages: the add-on modules' pages collected before the
// sheet exists, then the model's pages from the host's page list, filtered by
// the kind of sheet, handed to the common property sheet host one by one or
// run in a property sheet of the core's own.
#pragma once

#include "controls/item_records.h"

#include <settings/services_table.h>
#include <win/prsht.h>

namespace uic {

inline constexpr LONG kModelPageIdBase = 1000;
inline constexpr LONG kAddedPageIdBase = 2000;
inline constexpr int kOwnSheetPageLimit = 100;     // MAXPROPPAGES of the common controls
inline constexpr int kSheetCaptionLength = 512;    // characters with the terminator
inline constexpr UINT kHelpFileString = 700;       // the help file's name in the resource module
inline constexpr UINT kSheetContextResource = 1;   // the core's manifest resource
inline constexpr char16_t kSheetLibrary[] = u"COMPSTUI.DLL";
inline constexpr char16_t kLegacySheetLibrary[] = u"COMCTL32.DLL";

// Page kinds (bits 0-3 of PageDescription::kindFlags) and the kind bits.
inline constexpr DWORD kEverySheet = 0;
inline constexpr DWORD kDeviceSheetOnly = 1;
inline constexpr DWORD kNotDeviceSheet = 2;
inline constexpr DWORD kDocumentSheetOnly = 3;
inline constexpr DWORD kNotDocumentSheet = 4;
inline constexpr DWORD kDocumentModeOnly = 0x10;
inline constexpr DWORD kSheetVariantPage = 0x20;
inline constexpr DWORD kNeverModelPage = 0x40;

// Whether a page belongs to this sheet: its kind against the sheet's kind,
// the document-mode and variant bits, then its show condition on the host's
// working copy (0 always shows). Model pages pass forModelSheet nonzero.
BOOL pageWanted(void* session, const PageDescription* page, const ds::DriverServicesTable* services,
                BOOL forModelSheet, ConditionWord showCondition) noexcept;

// 1 when template `templateId` of the page's instance has a caption "#<id>"
// whose string was loaded into the page's title (a private-heap copy the
// caller frees with PoolFree once the page is made), else 0.
INT templateTitle(LONG templateId, PROPSHEETPAGEW* page) noexcept;

// The property sheet library: "COMPSTUI.DLL" with the extended version query
// (legacy look off), else "COMCTL32.DLL" (legacy look on). Null when it
// cannot be loaded; the build releases it.
HMODULE loadSheetLibrary() noexcept;

// The pages handed to the host's common property sheet (slot 57), or the
// core's own sheet run modally.
BOOL BuildHostSheetPages(const ds::DriverServicesTable* services, void* session) noexcept;
BOOL RunOwnSheet(const ds::DriverServicesTable* services, void* session) noexcept;

}  // namespace uic

// UIFuncTable entry 9: the pages of an add-on module, kept with the host
// (slots 74, 75, 86, 87) until the sheet is built. 1 done, 0 failed (the
// pages added before stay as they were).
extern "C" LONG uiAddPages(const ds::DriverServicesTable* services, void* session, const uic::AddedPageList* pages,
                           LONG_PTR keepsNumber, HINSTANCE module, HINSTANCE resources, DLGPROC moduleProc,
                           LPFNPSPCALLBACKW callback, BYTE* settings, BYTE* defaults) noexcept;
// UIFuncTable entry 10: 1 when the pages went to the host's sheet or the own
// sheet's run answered 1, else 0.
extern "C" LONG uiCreatePropertySheet(const ds::DriverServicesTable* services, void* session) noexcept;
// The page procedure of an added page: builds the page's controls, then hands
// every message from WM_INITDIALOG on to the module's own procedure.
extern "C" INT_PTR CALLBACK uiAddOnPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
