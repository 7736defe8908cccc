// The DriverServicesTable slots the core uses, one small operation each.
// Sheet-addressed slots take the sheet's SheetSession; model-addressed ones
// first ask the HostObject anew through slot 65, and most pass the current
// copy. A sheet without a services table, or a table without the slot,
// answers the slot's default: 0 or null, and 1 for slot 9.
#pragma once

#include "controls/page_data.h"

#include <settings/model.h>
#include <settings/services_table.h>

namespace uic {

// Slot 65: never kept, asked for each model-addressed call.
const ds::HostObject* hostObject(const PageData* d) noexcept;

// --- Model-addressed slots ------------------------------------------------
// Slot 1: a rule on the current copy (first) and the reference copy.
LONG evalRule(PageData* d, const ds::RuleProgram* program) noexcept;
// Slots 9, 10: feature queries on the current copy.
LONG queryFeature(PageData* d, LONG code, LONG* out) noexcept;
// The fallback belongs to the slot's own query. By the default rule, a sheet with no services
// table, or a table without slot 10, answers 0 here and not the fallback, while slot 9 answers 1
// in the same case.
LONG queryFeatureOption(PageData* d, LONG code, LONG fallback) noexcept;
// Slots 11, 12: reloading defaults into a settings buffer.
void reloadPrinterSettings(PageData* d, BYTE* settings, const LONG* codes) noexcept;
// A plain no and a missing slot both read 0, so a caller that acts only on nonzero needs no
// separate test for the services table.
LONG canReloadPrinterSettings(PageData* d) noexcept;
// Slots 13-17: the module version list.
LONG moduleCount(PageData* d) noexcept;
// Turns a position in the list into the index that the next three functions take. Its default 0
// looks like an ordinary index, so take the bound from moduleCount, whose own default of 0 ends a
// loop before it starts.
LONG moduleListIndex(PageData* d, LONG position) noexcept;
DWORD moduleStringId(PageData* d, LONG index) noexcept;
// Null is the default answer, so test the pointer before measuring or copying the text.
LPCWSTR moduleFileName(PageData* d, LONG index) noexcept;
LONG isListedModuleKind(PageData* d, LONG index) noexcept;
// Slots 18-45 other than 24 and 25: a value of the model on the current copy;
// slot must lie in that group (else 0).
LONG modelValue(PageData* d, ds::ServicesSlot slot) noexcept;
// Slots 24, 25.
LONG isPaperAvailable(PageData* d, LONG paper) noexcept;
LONG isOrientationAvailable(PageData* d, LONG orientation) noexcept;
// Slots 46, 47: the SettingCodes of paper size and orientation.
DWORD paperSizeCode(PageData* d) noexcept;
DWORD orientationCode(PageData* d) noexcept;
// Slots 48, 49: integer printer data.
LONG printerDataInt(const PageData* d, LPCWSTR printer, LPCWSTR name, LONG fallback) noexcept;
// The default 0 is what a table without slot 49 answers, so a caller must not take 0 as proof that
// the value was written.
LONG setPrinterDataInt(const PageData* d, LPCWSTR printer, LPCWSTR name, LONG value) noexcept;

// Each of these wrappers binds one slot of modelValue's group. A new one must name a slot from 18
// to 45 other than 24 and 25, since modelValue answers 0 for the rest. A 0 can also mean that
// there is no services table, so 0 here does not prove landscape.
inline LONG isPortrait(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piIsPortrait); }
inline LONG mirror(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetMirror); }
inline LONG negative(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetNegative); }
inline LONG edgeToEdge(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetEdgeToEdge); }
inline LONG paperUnitsWord(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetPaperUnitsWord); }
inline LONG paperUnits(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetPaperUnits); }
inline LONG nupBorders(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetNupBorders); }
// The four paper limits fall back to 0 together, which leaves a range of 0 to 0. A caller that
// clamps to them needs to tell that case from a real limit.
inline LONG minPaperWidth(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetMinPaperWidth); }
inline LONG minPaperHeight(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetMinPaperHeight); }
inline LONG maxPaperWidth(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetMaxPaperWidth); }
inline LONG maxPaperHeight(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetMaxPaperHeight); }
// Test for 0 before dividing by this value or by paperResolution, because 0 is also the answer
// when the slot is missing.
inline LONG scale(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetScale); }
inline LONG rotation(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetRotation); }
inline LONG paperResolution(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetPaperResolution); }
inline LONG nup(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetNup); }
inline LONG featureValue27(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piQueryFeature27); }
inline LONG featureValue28(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piQueryFeature28); }
// Each margin is a call of its own that asks for the host object again. Keep the result in a local
// when it is needed more than once.
inline LONG topMargin(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetTopMargin); }
inline LONG leftMargin(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetLeftMargin); }
inline LONG bottomMargin(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetBottomMargin); }
inline LONG rightMargin(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetRightMargin); }
inline LONG paperWidth(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetPaperWidth); }
inline LONG paperHeight(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetPaperHeight); }
inline LONG paperUnitKind(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetPaperUnitKind); }
inline LONG paperCount(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetPaperCount); }
inline LONG orientationCount(PageData* d) noexcept { return modelValue(d, ds::ServicesSlot::piGetOrientationCount); }

// --- Sheet-addressed slots ------------------------------------------------
LONG raiseItemEvent(const PageData* d, void* event, UINT_PTR callback = 0) noexcept;  // 56
// The 0 given for a missing slot cannot be told from a 0 the called function answers;
// hasComPropSheet asks about this slot's use separately.
LONG_PTR callComPropSheet(const PageData* d, UINT function, LPARAM a, LPARAM b) noexcept;  // 57 (handle: 73)
LONG endSheet(const PageData* d, BYTE* settings, LONG final) noexcept;             // 58
// Like the two lists below, this is a read-only view that is null without its slot, so test it
// before walking the entries.
const ds::PageList* pageList(const PageData* d) noexcept;                           // 59
const ds::DialogTriggerList* dialogTriggers(const PageData* d) noexcept;            // 60
// The list number picks the slot as 60 + list: list 2 asks slot 62.
const ds::ConditionMessageList* conditionMessages(const PageData* d, int list) noexcept;  // 61-63 (list 1-3)
const void* htmlProperties(const PageData* d) noexcept;                             // 64
// Null has a meaning of its own to the resource functions: FindResource searches the program's
// executable for it. Catch a null module here or in driverModule before loading from it.
HMODULE languageModule(const PageData* d) noexcept;                                 // 66
HMODULE driverModule(const PageData* d) noexcept;                                   // 67
// OpenPrinterW takes a null name as the local print server instead of failing, so a null answer
// should be caught first.
LPCWSTR printerName(const PageData* d) noexcept;                                    // 68
LPCWSTR sheetCaption(const PageData* d) noexcept;                                   // 69
LPCWSTR secondCaption(const PageData* d) noexcept;                                  // 70
// The null default can be used as it is: a window created with a null owner is simply unowned.
HWND sheetOwner(const PageData* d) noexcept;                                        // 71
HANDLE comPropSheetHandle(const PageData* d) noexcept;                              // 73
void* addedPages(const PageData* d) noexcept;                                       // 74
LONG addedPageCount(const PageData* d) noexcept;                                    // 75
DWORD devmodeSize(const PageData* d) noexcept;                                      // 76
DWORD systemBlockOffset(const PageData* d) noexcept;                                // 77
// A 0 here makes attachPageData answer null, so a sheet without this slot gets no PageData.
DWORD settingsSize(const PageData* d) noexcept;                                     // 78
DWORD printerBlockBase(const PageData* d) noexcept;                                 // 79
DWORD systemBlockBase(const PageData* d) noexcept;                                  // 80
// This pointer and defaultsCopy are writable and carry no length; both are null when their slot is
// missing.
BYTE* workingSettings(const PageData* d) noexcept;                                  // 81
BYTE* defaultsCopy(const PageData* d) noexcept;                                     // 82
// The setters of this group answer nothing, so without the slot the value is dropped and the
// caller is not told.
void setSheetResult(const PageData* d, LONG value) noexcept;                        // 83
void setSheetUiModule(const PageData* d, HMODULE module) noexcept;                  // 84
void adjustBusyCount(const PageData* d, LONG up) noexcept;                          // 85
// The pages and their count go through separate slots, so between this call and setAddedPageCount
// the two can disagree. Nothing should read the pair in between.
void setAddedPages(const PageData* d, void* pages) noexcept;                        // 86
void setAddedPageCount(const PageData* d, LONG count) noexcept;                     // 87
LONG hasComPropSheet(const PageData* d) noexcept;                                   // 88
LONG hasEndSheet(const PageData* d) noexcept;                                       // 89
// This is not the negation of isDeviceSheet: without a services table both answer 0, so test for
// the kind that is wanted.
LONG isDocumentSheet(const PageData* d) noexcept;                                   // 91
LONG isDeviceSheet(const PageData* d) noexcept;                                     // 92
LONG isBusy(const PageData* d) noexcept;                                            // 93
// The default 0 reads as not read-only.
LONG isReadOnly(const PageData* d) noexcept;                                        // 94
LONG sheetVariant(const PageData* d) noexcept;                                      // 95
LONG isDocumentMode(const PageData* d) noexcept;                                    // 96
LONG isMirroringAllowed(const PageData* d) noexcept;                                // 111
LONG isRightToLeftLanguage(const PageData* d) noexcept;                             // 112
LONG sheetPageCount(const PageData* d) noexcept;                                    // 113
// Changing the count by one takes sheetPageCount and then this call, two separate slot calls with
// nothing holding the value between them.
void setSheetPageCount(const PageData* d, LONG count) noexcept;                     // 114

}  // namespace uic
